namespace corvane {

// The agent tests read the loop's debug lines ("[agent] turn", "[agent] run ended", "[tool] call").
extern const char kBuildLogLevel[];
const char kBuildLogLevel[] = "debug";

} // namespace corvane
