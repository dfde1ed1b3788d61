#pragma once

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

struct AiSettings;
class OutputLimitStore;

// The client's lookup of the ceiling learned for its model, and its reset when a reply stops at
// the output cap (the ceiling no longer holds, so the next request asks for the default again).
std::function<std::optional<int>(const AiSettings&)> learnedOutputLimit(std::weak_ptr<OutputLimitStore> store);
std::function<void(const AiSettings&)> outputCapNotice(std::weak_ptr<OutputLimitStore> store);

} // namespace corvane
