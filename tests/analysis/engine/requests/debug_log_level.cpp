namespace corvane {

// The requester tests read its debug line "[analysis] request ended".
extern const char kBuildLogLevel[];
const char kBuildLogLevel[] = "debug";

} // namespace corvane
