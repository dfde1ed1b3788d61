/*
 * Checks the parts a tool call relies on before and around its handler: argument validation
 * against a schema, the read budget and capability check of a run, and the JSON forms sent to a
 * model. Validation returns either a cleaned arguments object or a ToolError, while the budget and
 * capability checks report refusal by throwing. Contexts copied from one another share their usage
 * counts, though budget name and limit belong to each copy.
 */
#include "ai/providers/tools/argument_validation.h"
#include "ai/providers/tools/model_tool.h"
#include "ai/providers/tools/tool_context.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace corvane {
namespace {

using Json = nlohmann::json;

// One parameter of every type the framework reads.
const Json& schemaOfEveryType() {
  // Parsed once on first use and then handed out by reference, so the reference stays valid for
  // the whole run. Only "count" and "score" have bounds, and "loose" has no type, which the rows
  // below depend on.
  static const Json schema = Json::parse(R"({
    "type": "object",
    "properties": {
      "count": {"type": "integer", "minimum": 1, "maximum": 200},
      "offset": {"type": "integer"},
      "score": {"type": "number", "minimum": 0, "maximum": 1.5},
      "flag": {"type": "boolean"},
      "ids": {"type": "array"},
      "query": {"type": "string", "description": "what to look for"},
      "extra": {"type": "object"},
      "loose": {}
    },
    "required": ["query"]
  })");
  return schema;
}

// Either checked is set and a cleaned object is expected, or it is empty and error and hint
// describe the refusal.
struct ArgumentCase {
  std::string name;
  std::string given;                  // the arguments object
  std::optional<std::string> checked; // the object the handler gets, or none for the error
  QString error;
  std::optional<QString> hint;
};

TEST(ToolFrameworkTest, ArgumentsAreCheckedConvertedAndClamped) {
  // Conversion comes before clamping: " 12 " and 12.0 both become 12, "-3.0" becomes -3, and 12.5
  // is refused because it has a fraction. A value outside 64 bits is accepted only where a bound
  // can replace it, so 1e300 gives 200 for "count" but an error for "offset". A number sent as an
  // integer stays one: "score" 2 is over the maximum 1.5 and ends as 1, while 7.5 ends as 1.5.
  const std::vector<ArgumentCase> cases{
      {"only declared arguments pass", R"({"query": "q", "other": 1})", R"({"query": "q"})", {}, {}},
      {"missing required", R"({"count": 2})", std::nullopt, "The argument \"query\" is required.",
       "Call again with \"query\" set."},
      {"required sent as null", R"({"query": null})", std::nullopt, "The argument \"query\" is required.",
       "Call again with \"query\" set."},
      {"integer from text and from a whole decimal", R"({"query": "q", "count": " 12 ", "offset": 12.0})",
       R"({"query": "q", "count": 12, "offset": 12})", {}, {}},
      {"integer from a decimal text", R"({"query": "q", "offset": "-3.0"})", R"({"query": "q", "offset": -3})", {}, {}},
      {"integer with a fraction", R"({"query": "q", "offset": 12.5})", std::nullopt,
       "The argument \"offset\" must be a whole number.", std::nullopt},
      {"integer clamped", R"({"query": "q", "count": 500})", R"({"query": "q", "count": 200})", {}, {}},
      {"integer clamped from below", R"({"query": "q", "count": 0})", R"({"query": "q", "count": 1})", {}, {}},
      {"integer past 64 bits clamps to its bound", R"({"query": "q", "count": 1e300})", R"({"query": "q", "count": 200})",
       {}, {}},
      {"integer past 64 bits below clamps to its bound", R"({"query": "q", "count": "-1e300"})",
       R"({"query": "q", "count": 1})", {}, {}},
      {"integer past 64 bits without a bound", R"({"query": "q", "offset": 1e300})", std::nullopt,
       "The argument \"offset\" must be a whole number.", std::nullopt},
      {"huge unsigned integer without a bound", R"({"query": "q", "offset": 18446744073709551615})", std::nullopt,
       "The argument \"offset\" must be a whole number.", std::nullopt},
      {"integer from NaN text", R"({"query": "q", "offset": "nan"})", std::nullopt,
       "The argument \"offset\" must be a whole number.", std::nullopt},
      {"integer from a word", R"({"query": "q", "offset": "ten"})", std::nullopt,
       "The argument \"offset\" must be a whole number.", std::nullopt},
      {"number keeps its kind and is clamped", R"({"query": "q", "score": 2})", R"({"query": "q", "score": 1})", {}, {}},
      {"decimal number clamped", R"({"query": "q", "score": 7.5})", R"({"query": "q", "score": 1.5})", {}, {}},
      {"number from text", R"({"query": "q", "score": "0.25"})", R"({"query": "q", "score": 0.25})", {}, {}},
      {"number from a list", R"({"query": "q", "score": [1]})", std::nullopt, "The argument \"score\" must be a number.",
       std::nullopt},
      {"boolean from exact texts", R"({"query": "q", "flag": "false"})", R"({"query": "q", "flag": false})", {}, {}},
      {"boolean from a capitalised text", R"({"query": "q", "flag": "True"})", std::nullopt,
       "The argument \"flag\" must be true or false.", std::nullopt},
      {"list stays, a text is no list", R"({"query": "q", "ids": "a,b"})", std::nullopt,
       "The argument \"ids\" must be a list.", std::nullopt},
      {"string from a number", R"({"query": 5})", std::nullopt, "The argument \"query\" must be text.", std::nullopt},
      {"other and untyped pass unchanged", R"({"query": "q", "extra": 3, "loose": [true], "ids": [1]})",
       R"({"query": "q", "extra": 3, "loose": [true], "ids": [1]})", {}, {}},
  };
  for (const ArgumentCase& row : cases) {
    SCOPED_TRACE(row.name);
    const auto result = validateToolArguments(schemaOfEveryType(), Json::parse(row.given));
    if (row.checked) {
      // The streamed part is evaluated only when the assertion fails, and then the variant does
      // hold a ToolError, so std::get does not throw.
      ASSERT_TRUE(std::holds_alternative<Json>(result)) << std::get<ToolError>(result).message.toStdString();
      // Comparing dumps catches a wrong number kind, since 12 and 12.0 are equal as JSON values
      // but print differently.
      EXPECT_EQ(std::get<Json>(result).dump(), Json::parse(*row.checked).dump());
    } else {
      ASSERT_TRUE(std::holds_alternative<ToolError>(result));
      EXPECT_EQ(std::get<ToolError>(result), (ToolError{row.error, row.hint}));
    }
  }
}

TEST(ToolFrameworkTest, SchemaWithoutPropertiesOrRequiredTakesNothing) {
  // "required" is a string here instead of a list, and it is ignored rather than treated as a
  // required name. With no properties declared, "a" is dropped and an empty object remains.
  const auto result = validateToolArguments(Json{{"type", "object"}, {"required", "query"}}, Json{{"a", 1}});
  ASSERT_TRUE(std::holds_alternative<Json>(result));
  EXPECT_EQ(std::get<Json>(result), Json::object());
}

TEST(ToolFrameworkTest, ReadBudgetChargesUpToItsLimitAndRefusesBeyond) {
  // A context fresh from init has no budget, so even a charge of 1 is refused, under the name
  // "none" with limit 0.
  ToolRunContext context = ToolRunContext::init(CancelToken::create());
  try {
    context.chargeRead(1);
    FAIL() << "a context without a budget charged";
  } catch (const ReadBudgetExceeded& refused) {
    EXPECT_EQ(refused.budgetName(), "none");
    EXPECT_EQ(refused.limit(), 0);
  }
  // The copy gets its own budget name and limit, and leaves those of the original as they were.
  ToolRunContext articles = context;
  articles.budgetName = QStringLiteral("articles");
  articles.budgetLimit = 60;
  // 58 + 2 reaches the limit of 60 exactly, which is allowed; the further 3 would make 63 and is
  // refused.
  articles.chargeRead(58);
  articles.chargeRead(2);
  try {
    articles.chargeRead(3);
    FAIL() << "charged past the limit";
  } catch (const ReadBudgetExceeded& refused) {
    EXPECT_EQ(refused.budgetName(), "articles");
    EXPECT_EQ(refused.limit(), 60);
  }
  // The usage is shared with the context it was copied from, and the refused charge spent nothing.
  EXPECT_EQ(context.usage(QStringLiteral("articles")), 60);
  // Usage is kept by budget name, and a name that was not charged reads as 0.
  EXPECT_EQ(context.usage(QStringLiteral("codebase")), 0);
}

TEST(ToolFrameworkTest, CapabilitiesAreRequiredByName) {
  EXPECT_NO_THROW(requireCapability(true, QStringLiteral("egress")));
  try {
    // The exception carries the capability name, so a caller can log what was refused without
    // parsing a message.
    requireCapability(false, QStringLiteral("mapWrite"));
    FAIL() << "an ungranted capability passed";
  } catch (const CapabilityDenied& denied) {
    EXPECT_EQ(denied.capability(), "mapWrite");
  }
}

TEST(ToolFrameworkTest, ResultsAndSchemasInTheirWireForms) {
  // This Json type sorts its keys, which is why "note" is written before "papers".
  EXPECT_EQ(toolResultText(ToolSuccess{Json{{"papers", {1, 2}}, {"note", "a b"}}, {}}), R"({"note":"a b","papers":[1,2]})");
  EXPECT_EQ(toolResultText(ToolError{QStringLiteral("Bad \"x\"."), QStringLiteral("Try y.")}),
            R"({"error":"Bad \"x\".","hint":"Try y."})");
  // A missing hint leaves the key out altogether instead of writing null.
  EXPECT_EQ(toolResultText(ToolError{QStringLiteral("No."), std::nullopt}), R"({"error":"No."})");

  const ModelTool tool{QStringLiteral("code_search"), QStringLiteral("Searches."), schemaOfEveryType(), false, {}};
  // The Anthropic form is flat and calls the schema "input_schema".
  EXPECT_EQ(toolSchemaFor(tool, WireDialect::anthropicMessages),
            (Json{{"name", "code_search"}, {"description", "Searches."}, {"input_schema", schemaOfEveryType()}}));
  // The OpenAI and Ollama dialects share one form, with the tool nested under "function" and its
  // schema called "parameters".
  const Json function{{"type", "function"},
                      {"function", {{"name", "code_search"}, {"description", "Searches."}, {"parameters", schemaOfEveryType()}}}};
  EXPECT_EQ(toolSchemaFor(tool, WireDialect::openAiChat), function);
  EXPECT_EQ(toolSchemaFor(tool, WireDialect::ollamaNative), function);
}

} // namespace
} // namespace corvane
