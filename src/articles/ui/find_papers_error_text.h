#pragma once

#include <QString>

#include <exception>

namespace corvane {

// What the Find papers dialog says about a failed search. An error that is not the article
// data's own is logged first, since its text says nothing the user could act on.
QString findPapersErrorText(const std::exception_ptr& error);

} // namespace corvane
