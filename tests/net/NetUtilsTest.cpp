// The small network helpers: percent-encoding (and the share query that uses it), the download
// path check, the redirect document reader, log redaction and the reachability query.

#include "KvHostBridge.h"
#include "KvSocial.h"
#include "net/KvNet.h"
#include "net/KvNetDownload.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

// Copies the encoder's buffer, which the caller has to free, into a string. A null result becomes
// "<null>", so it cannot pass for an empty one.
std::string Encode(const char* text)
{
    char* encoded = KvUrlEncode(text);
    std::string out = encoded ? encoded : "<null>";
    std::free(encoded);
    return out;
}

TEST(NetUtils, UrlEncodingKeepsTheSafeCharactersOnly)
{
    // Separators such as "/", "?", "=" and "&" stay, so a whole address keeps its structure. "%"
    // does not: "100%" becomes "100%25", and encoding twice would change the text again. The
    // escapes use lower-case digits.
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"a b", "a%20b"},
        {"caf\xc3\xa9", "caf%c3%a9"}, // two UTF-8 bytes, two escapes
        {"AZaz09&',-./:=?_~", "AZaz09&',-./:=?_~"},
        {"100%+#\"<>\n", "100%25%2b%23%22%3c%3e%0a"},
        {"\xff", "%ff"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Encode(c.in), c.out) << c.in;
    EXPECT_EQ(Encode(nullptr), "");
}

TEST(NetUtils, PercentCodingOfOneValueRoundTrips)
{
    // The zero byte is added as a character because a literal would end there; it must come out as
    // "%00" and not cut the value short.
    const std::string text = std::string("a b&c=d/%e\xc3\xa9~+") + '\0' + "z";
    const std::string encoded = KvPercentEncode(text, eKvPercentSet::Component);
    EXPECT_EQ(encoded, "a%20b%26c%3Dd%2F%25e%C3%A9~%2B%00z") << "only the unreserved marks stay";
    EXPECT_EQ(KvPercentDecode(encoded), text);
    // Decoding turns a bare "+" into a space, as the table below shows, so this round trip holds
    // only if the Url set escapes "+" too.
    EXPECT_EQ(KvPercentDecode(KvPercentEncode(text, eKvPercentSet::Url)), text);

    // Decoding has no failure result: a "%" that does not start a complete escape is copied as it
    // is. In the third row 41 is "A" and both 6a and 6A are "j".
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"100%", "100%"},     // a lone "%" stays
        {"%zz%4", "%zz%4"},   // so does one without two hexadecimal digits
        {"%41%6a%6A", "Ajj"}, // either case
        {"a+b", "a b"},       {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KvPercentDecode(c.in), c.out) << c.in;
}

TEST(NetUtils, TheShareQueryIsEncodedByTheSameEncoder)
{
    CKvHostBridge::Clear();
    std::string sent;
    // The lambda keeps the argument in a local variable by reference, so the Clear at the end must
    // run before the test returns.
    CKvHostBridge::RegisterStaticMethod(KV_HOST_HELPER_CLASS, "SendFacebook", KV_SIG_V_S,
                                        [&sent](const std::vector<std::string>& args)
                                        {
                                            sent = args[0];
                                            return SKvHostValue();
                                        });
    CKvSocial().SendFacebook("name=I solved \xc3\xa9 & more");
    // The first check ties the query to the shared encoder, the second to a fixed text, so a
    // change to the encoder itself is noticed as well. "=" and "&" pass through and still divide
    // the query.
    EXPECT_EQ(sent, Encode("name=I solved \xc3\xa9 & more"));
    EXPECT_EQ(sent, "name=I%20solved%20%c3%a9%20&%20more");
    CKvHostBridge::Clear();
}

TEST(NetUtils, DownloadPathsStayInsideTheFolder)
{
    // The "*" stands for any ending, even an empty one: "error_" and "error_1.dat" are refused
    // while "errors.txt" passes.
    KvSetProtectedDownloadNames({"tquill1.dat", "backup_tquill1.dat", "error.dat", "error_*"});
    // Protected names count only at the top of the folder, so "news/tquill1.dat" passes. Absolute
    // paths, "." and ".." parts and empty parts are refused; otherwise "./tquill1.dat" would be a
    // second spelling of a protected name. A name of 255 bytes is accepted and one of 256 is not.
    const struct
    {
        std::string path;
        bool safe;
    } cases[] = {
        {"error_1.dat", false}, // a kept rejected file
        {"error_", false},
        {"errors.txt", true},
        {"news/error_1.dat", true},
        {"news/news_01.png", true},
        {"a.png", true},
        {"deep/er/still/x.png", true},
        {"tquill1.dat.png", true},
        {"news/tquill1.dat", true}, // not the saved game: another folder
        {"", false},
        {"/etc/passwd", false},
        {"../../x.png", false},
        {"news/../../x.png", false},
        {"news/..", false},
        {"./tquill1.dat", false},
        {"news//x.png", false},
        {"news/", false},
        {"tquill1.dat", false},
        {"backup_tquill1.dat", false},
        {"error.dat", false},
        {std::string(255, 'n'), true},
        {std::string(256, 'n'), false},
    };
    for (const auto& c : cases)
    {
        std::string why;
        EXPECT_EQ(KvIsSafeDownloadPath(c.path, &why), c.safe) << "\"" << c.path << "\"";
        // A reason must be given exactly when the path is refused.
        EXPECT_EQ(why.empty(), c.safe) << c.path;
    }
    // The list outlives this test, so it is emptied for the tests that follow.
    KvSetProtectedDownloadNames({});
}

TEST(NetUtils, RedirectDocumentsAreReadByShape)
{
    // kNotJson means the body does not parse as a whole, as with text after "{}". kInvalid means
    // it parses but its first entry gives no usable url. A null url in a row means the output must
    // stay unwritten. The length 48 is explicit because the literal holds a zero byte; reading
    // stops there and sees only "{}". The rows of brackets check that depth alone does not break
    // the reader, which could exhaust the stack if it recursed for each level.
    const struct
    {
        std::string body;
        eKvRedirect kind;
        const char* url;
    } cases[] = {
        {"{\"response\":{\"files\":[{\"url\":\"http://h/a.png\"}]}}", eKvRedirect::kFile, "http://h/a.png"},
        {" {\"response\":{\"files\":[{\"url\":\"http://h/1\"},{\"url\":\"http://h/2\"}],\"x\":1}} \n",
         eKvRedirect::kFile, "http://h/1"},
        {"{\"response\":{\"files\":[]}}", eKvRedirect::kInvalid, nullptr},
        {"{\"response\":{\"files\":[{\"name\":\"a\"}]}}", eKvRedirect::kInvalid, nullptr},
        {"{\"response\":{\"files\":[{\"url\":7}]}}", eKvRedirect::kInvalid, nullptr},
        {"{\"response\":{\"files\":[\"http://h/a\"]}}", eKvRedirect::kInvalid, nullptr},
        {"{\"response\":{\"files\":{\"url\":\"http://h/a\"}}}", eKvRedirect::kInvalid, nullptr},
        {"{\"response\":[1]}", eKvRedirect::kInvalid, nullptr},
        {"{\"response\":{\"files\":[{\"url\":\"\"}]}}", eKvRedirect::kInvalid, nullptr},
        {"{\"response\":{\"files\":[{\"url\":\"a\\u0000b\"}]}}", eKvRedirect::kInvalid, nullptr},
        {"[]", eKvRedirect::kInvalid, nullptr},
        {"42", eKvRedirect::kInvalid, nullptr},
        {"news,1,a.png,news\r\n", eKvRedirect::kNotJson, nullptr},
        {"", eKvRedirect::kNotJson, nullptr},
        {"{\"response\":", eKvRedirect::kNotJson, nullptr},
        {"{} trailing", eKvRedirect::kNotJson, nullptr},
        {std::string("{}\0{\"response\":{\"files\":[{\"url\":\"http://h/a\"}]}}", 48), eKvRedirect::kInvalid,
         nullptr},                                                  // read up to the first zero byte
        {std::string(200000, '['), eKvRedirect::kNotJson, nullptr}, // deep, unfinished
        {std::string(100000, '[') + std::string(100000, ']'), eKvRedirect::kInvalid, nullptr}, // deep, whole
    };
    for (const auto& c : cases)
    {
        // A marker value, so that a write to the output in any case but kFile is seen.
        std::string url = "untouched";
        EXPECT_EQ(KvReadDownloadRedirect(c.body.data(), c.body.size(), &url), c.kind) << c.body.substr(0, 60);
        EXPECT_EQ(url, c.url ? c.url : "untouched") << c.body.substr(0, 60);
    }
    // No data and no place for the url are both accepted, and count as an empty body.
    EXPECT_EQ(KvReadDownloadRedirect(nullptr, 0, nullptr), eKvRedirect::kNotJson);
}

TEST(NetUtils, LogLinesNeverShowTheQuery)
{
    // Everything from the "?" on is dropped, so the values of GK and GC do not reach the log; a
    // fragment after "#" goes the same way.
    EXPECT_EQ(KvRedactUrl("http://h/status/status.php?GK=SECRET&GC=TQ"), "http://h/status/status.php");
    EXPECT_EQ(KvRedactUrl("https://h/a.png#x"), "https://h/a.png");
    EXPECT_EQ(KvRedactUrl("http://h/a.png"), "http://h/a.png");
}

TEST(NetUtils, ReachabilityIsTheHostsAnswer)
{
    // A method left by an earlier test would answer the first query, which needs a bridge without
    // one.
    CKvHostBridge::Clear();
    EXPECT_EQ(CheckReachability("ignored"), 0); // no host method: unreachable
    // Captured by reference, so setting it to 0 later changes the method's answer without
    // registering it again.
    int answer = 1;
    CKvHostBridge::RegisterStaticMethod(KV_HOST_HELPER_CLASS, "CheckReachability", KV_SIG_I_V,
                                        [&answer](const std::vector<std::string>&)
                                        { return SKvHostValue::Int(answer); });
    // Only zero or non-zero matters here, and a null server name is accepted.
    EXPECT_NE(CheckReachability(nullptr), 0);
    answer = 0;
    EXPECT_EQ(CheckReachability("server"), 0);
    // The registered method refers to the local answer and must be gone before that variable is.
    CKvHostBridge::Clear();
}

} // namespace
