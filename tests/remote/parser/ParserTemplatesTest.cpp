// The handler templates: set templates hand one parameter to a view member,
// query templates answer with one view getter after the query preamble.
#include "NativeFixture.h"
#include "parser_templates.h"

#include <cstring>
#include <string>

namespace {

// Tests the templates with member pointers into a view that records what it is given. The set
// templates are called directly with hand-made parameters. For the query templates a small
// language, QUERIES, takes the place of the native one: the engine calls runQueries, which picks a
// template by header and applies it to the view behind s_view. That pointer must be set before the
// first query.
class FakeView
{
public:
    short setOn(bool on)
    {
        m_on = on;
        // The setters return different codes, 1 here and 2 in setValue, so a test can see that the
        // template hands the view's own result back.
        return 1;
    }
    bool isOn() const
    {
        // Counts calls, so a test can prove that the getter was not reached.
        ++m_reads;
        return m_on;
    }
    short setValue(double value)
    {
        m_value = value;
        return 2;
    }
    short preset()
    {
        m_value = -1;
        return 0;
    }
    short setChoice(unsigned char index)
    {
        m_choice = index;
        return 0;
    }
    std::string text() const
    {
        ++m_reads;
        return m_text;
    }

    bool m_on = false;
    double m_value = 0;
    int m_choice = -1;
    std::string m_text = "+1.000000E+00";
    mutable int m_reads = 0;
};

strParam param(enParamType type)
{
    strParam p{};
    p.type = type;
    return p;
}

TEST(ParserTemplates, SetTemplatesPassTheParameterOrRefuseItsType)
{
    FakeView view;
    strParam on = param(PARAM_BOOLEAN);
    on.boolean = 1;
    EXPECT_EQ(Parser::setBooleanState(&view, &FakeView::setOn, &on), 1);
    EXPECT_TRUE(view.m_on);

    strParam number{};
    ASSERT_EQ(TranslateNumericValueParam("2.5", 3, &sNoUnits, &number), SCPI_OK);
    EXPECT_EQ(Parser::setRealValue(&view, &FakeView::setValue, &number), 2);
    EXPECT_DOUBLE_EQ(view.m_value, 2.5);

    strParam second = param(PARAM_CHAR_DATA);
    second.charData.index = 1;
    EXPECT_EQ(Parser::setEnumeratedState(&view, &FakeView::setChoice, &second), 0);
    EXPECT_EQ(view.m_choice, 1);

    // The first choice is the preset, a number the value; nothing else.
    strParam first = param(PARAM_CHAR_DATA);
    // The zeroed parameter has choice position 0, which selects preset instead of a value.
    EXPECT_EQ(Parser::setRealOrPreset(&view, &FakeView::setValue, &FakeView::preset, &first), 0);
    EXPECT_EQ(view.m_value, -1);
    EXPECT_EQ(Parser::setRealOrPreset(&view, &FakeView::setValue, &FakeView::preset, &number), 2);
    EXPECT_DOUBLE_EQ(view.m_value, 2.5);

    // Back to the starting values, so that a setter called in spite of a refusal would show in the
    // last three checks.
    view = FakeView();
    strParam absent = param(PARAM_ABSENT);
    EXPECT_EQ(Parser::setBooleanState(&view, &FakeView::setOn, &number), -32643);
    EXPECT_EQ(Parser::setRealValue(&view, &FakeView::setValue, &on), -32664);
    EXPECT_EQ(Parser::setEnumeratedState(&view, &FakeView::setChoice, &number), -32660);
    // Position 1 is a valid choice type but not the preset, so it is refused like a wrong type.
    EXPECT_EQ(Parser::setRealOrPreset(&view, &FakeView::setValue, &FakeView::preset, &second), -32660);
    EXPECT_EQ(Parser::setRealOrPreset(&view, &FakeView::setValue, &FakeView::preset, &on), -32660);
    EXPECT_EQ(Parser::setRealOrPreset(&view, &FakeView::setValue, &FakeView::preset, &absent), -32660);
    EXPECT_FALSE(view.m_on);
    EXPECT_EQ(view.m_value, 0);
    EXPECT_EQ(view.m_choice, -1);
}

// A language of three queries over one view: B? (boolean), S? (text) and
// A? (an arbitrary ASCII answer).
FakeView* s_view = nullptr;

// Handles one query per call and leaves the cursor behind it: for B?;S? the first call answers B?
// and leaves ;S? for the next.
short runQueries(void*, const char** cursor, bool)
{
    const char* start = *cursor;
    while (*start == ';')
        ++start;
    // Nothing but separators was left; this code reports the end of the message, not a failed
    // query.
    if (*start == '\0')
        return -32758;
    const std::size_t length = std::strcspn(start, ";");
    *cursor = start + length;
    const std::string header(start, length);
    if (header == "B?")
        return Parser::queryBooleanState(s_view, &FakeView::isOn);
    if (header == "S?")
        return Parser::queryValueAsString(s_view, &FakeView::text);
    if (header == "A?") {
        // The preamble has to come before any output, as it is what refuses a query that follows
        // an arbitrary ASCII answer.
        if (const short refused = Parser::queryPreamble())
            return refused;
        Ustart_response();
        Uprint_aard("any");
        Uend_aard_response();
        return 0;
    }
    return -32668;
}

const LanguageDispatcher QUERIES = {nullptr, runQueries, nullptr, nullptr};

class ParserQueryTemplates : public NativeFixture
{
protected:
    void SetUp() override
    {
        // The base fixture registers the real native language, so QUERIES must be registered after
        // it to take its place.
        NativeFixture::SetUp();
        s_view = &m_view;
        Uregister_language(REMLANG_NATIVE, &QUERIES);
    }

    FakeView m_view;
};

TEST_F(ParserQueryTemplates, AnswerTheGetterExactly)
{
    EXPECT_EQ(query("B?;S?\n"), "0;+1.000000E+00\n");
    m_view.m_on = true;
    m_view.m_text = "NONE";
    EXPECT_EQ(query("B?;S?\n"), "1;NONE\n");
    // Percent signs must come back unchanged, which shows that the text is not used as a format.
    m_view.m_text = "%s%d";
    EXPECT_EQ(query("S?\n"), "%s%d\n");
    // Two messages of two queries and one of a single query: each query reads the view once.
    EXPECT_EQ(m_view.m_reads, 5);
}

TEST_F(ParserQueryTemplates, AfterAnArbitraryAsciiAnswerTheViewIsNotAskedAndNothingIsSent)
{
    EXPECT_EQ(query("A?;S?\n"), "any\n");
    EXPECT_EQ(query("A?;B?\n"), "any\n");
    // The refusal comes before the getter is called.
    EXPECT_EQ(m_view.m_reads, 0);
    // The errors are popped directly because QUERIES knows no SYST:ERR?. Each of the two messages
    // left one.
    const RemoteError first = RemoteStatus::instance().popError();
    const RemoteError second = RemoteStatus::instance().popError();
    EXPECT_EQ(first.code(), -440);
    EXPECT_EQ(second.code(), -440);
    // The refusal ends with its message; the same query alone is answered again.
    EXPECT_EQ(query("S?\n"), "+1.000000E+00\n");
}

} // namespace
