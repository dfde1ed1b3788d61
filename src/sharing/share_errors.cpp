/*
 * Sorts a captured exception by throwing it again and catching by type: the listed types fall
 * through to true, everything else returns false.
 */
#include "sharing/share_errors.h"

namespace corvane {

bool isShareError(const std::exception_ptr& failure) {
  try {
    // The pointer must not be null, because rethrowing a null exception_ptr is undefined.
    std::rethrow_exception(failure);
  } catch (const ShareNotAShareFile&) {
  } catch (const ShareUnsupportedFile&) {
  } catch (const ShareMalformedFile&) {
  } catch (const ShareTooLarge&) {
  } catch (const ShareWrongCredentials&) {
  } catch (const ShareUnsupported&) {
  } catch (const ShareMalformed&) {
  } catch (...) {
    return false;
  }
  return true;
}

} // namespace corvane
