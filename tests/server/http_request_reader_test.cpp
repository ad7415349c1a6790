/*
 * Feeds raw request bytes to an HttpRequestReader and checks what comes out: a parsed request, or
 * a refusal with an HTTP status. The tests drive it in the order a caller would: Feed some bytes,
 * look at state(), then Take() the request once it is Complete. Feed returns how many bytes it
 * used, and the caller offers the rest again. Two tests share the chunked request and the helper
 * that checks its fields.
 */
#include "server/http_request_reader.h"

#include <gtest/gtest.h>

namespace tolvar {
namespace {

// Chunks of 5 and 7 bytes join to the 12 of "hello, world", without the first size line's
// extension. Three decodings are covered: %2D to a hyphen in the path, + to a space and %41 to A
// in the query.
const std::string CHUNKED =
    "POST /2015-03-31/functions/tolvar%2Duser/invocations?a=1&b=two+words&c=%41 HTTP/1.1\r\n"
    "Host: 127.0.0.1\r\n"
    "X-Amz-Date:  20261224T000000Z \r\n"
    "Transfer-Encoding: chunked\r\n\r\n"
    "5;ext=1\r\nhello\r\n"
    "7\r\n, world\r\n"
    "0\r\nX-Trailer: ignored\r\n\r\n";

void ExpectTheChunkedRequest(const HttpRequest& request) {
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/2015-03-31/functions/tolvar-user/invocations");
  const std::vector<std::pair<std::string, std::string>> query = {{"a", "1"}, {"b", "two words"}, {"c", "A"}};
  EXPECT_EQ(request.query, query);
  // On failure ASSERT leaves only this helper, which is enough to keep the next line from
  // dereferencing null. The lookup is in lower case though the header was sent as X-Amz-Date.
  ASSERT_NE(request.Header("x-amz-date"), nullptr);
  EXPECT_EQ(*request.Header("x-amz-date"), "20261224T000000Z");
  EXPECT_EQ(request.body, "hello, world");
  EXPECT_TRUE(request.keepAlive);
}

TEST(HttpRequestReader, ReadsARequestHoweverItsBytesArrive) {
  for (const std::size_t piece : {CHUNKED.size(), std::size_t{1}, std::size_t{7}}) {
    HttpRequestReader reader({});
    std::size_t used = 0;
    // The state check also ends the loop on a refusal, when the count of used bytes might never
    // reach the end.
    while (used < CHUNKED.size() && reader.state() == HttpRequestReader::State::NeedMore) {
      used += reader.Feed(std::string_view(CHUNKED).substr(used, piece));
    }
    ASSERT_EQ(reader.state(), HttpRequestReader::State::Complete) << "pieces of " << piece;
    EXPECT_EQ(used, CHUNKED.size());
    ExpectTheChunkedRequest(reader.Take());
  }
}

TEST(HttpRequestReader, TakesPipelinedRequestsOneAtATime) {
  const std::string second = "GET /health HTTP/1.0\r\n\r\n";
  const std::string both = CHUNKED + second;
  HttpRequestReader reader({});
  // Feed stops at the end of the first request although more bytes follow, so `used` marks where
  // the second begins.
  const std::size_t used = reader.Feed(both);
  ASSERT_EQ(reader.state(), HttpRequestReader::State::Complete);
  EXPECT_EQ(used, CHUNKED.size());
  ExpectTheChunkedRequest(reader.Take());
  EXPECT_FALSE(reader.Started());
  EXPECT_EQ(reader.Feed(std::string_view(both).substr(used)), second.size());
  ASSERT_EQ(reader.state(), HttpRequestReader::State::Complete);
  const HttpRequest health = reader.Take();
  EXPECT_EQ(health.path, "/health");
  EXPECT_FALSE(health.keepAlive);  // HTTP/1.0 without keep-alive
}

TEST(HttpRequestReader, AClientWaitingToSendItsBodyIsToldToGoOn) {
  HttpRequestReader reader({});
  reader.Feed("POST / HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n");
  EXPECT_TRUE(reader.WantsContinue());
  reader.ContinueSent();
  reader.Feed("{}");
  ASSERT_EQ(reader.state(), HttpRequestReader::State::Complete);
  EXPECT_EQ(reader.Take().body, "{}");
}

struct Refused {
  const char* what;
  std::string bytes;
  int status;
};

TEST(HttpRequestReader, RefusesWhatItCannotReadSafely) {
  const std::string post = "POST / HTTP/1.1\r\nHost: h\r\n";
  std::string manyHeaders;
  for (int i = 0; i < 65; ++i) manyHeaders += "X-" + std::to_string(i) + ": 1\r\n";
  // The body sizes add up to 65537, one past 64 KiB: hex 10001 in one chunk, or 8000 and 8001
  // (32768 + 32769) in two, where neither chunk alone is too long.
  const Refused cases[] = {
      {"no Host", "GET / HTTP/1.1\r\n\r\n", 400},
      {"not a request line", "hello\r\n\r\n", 400},
      {"a target that is no path", "GET http://elsewhere/ HTTP/1.1\r\nHost: h\r\n\r\n", 400},
      {"a broken escape", "GET /a%2 HTTP/1.1\r\nHost: h\r\n\r\n", 400},
      {"a folded header", post + " folded\r\n\r\n", 400},
      {"two lengths", post + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
      {"length and chunks", post + "Content-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
      {"a chunk size that is no number", post + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
      {"a chunk longer than said", post + "Transfer-Encoding: chunked\r\n\r\n1\r\nab\r\n", 400},
      {"another coding", post + "Transfer-Encoding: gzip\r\n\r\n", 501},
      {"another version", "GET / HTTP/2.0\r\n\r\n", 505},
      {"a length past the limit", post + "Content-Length: 65537\r\n\r\n", 413},
      {"a length past any number", post + "Content-Length: 99999999999999999999999\r\n\r\n", 413},
      {"one chunk past the limit", post + "Transfer-Encoding: chunked\r\n\r\n10001\r\n", 413},
      {"chunks past the limit together", post + "Transfer-Encoding: chunked\r\n\r\n8000\r\n" + std::string(0x8000, 'x') +
                                             "\r\n8001\r\n", 413},
      {"too many header lines", post + manyHeaders + "\r\n", 431},
      {"a head too long", post + "X: " + std::string(16 * 1024, 'x') + "\r\n\r\n", 431},
  };
  for (const Refused& refused : cases) {
    HttpRequestReader reader({});
    // A single Feed must be enough to refuse, even where the request is unfinished, such as a
    // chunk size with no data after it.
    const std::size_t used = reader.Feed(refused.bytes);
    EXPECT_EQ(reader.state(), HttpRequestReader::State::Refused) << refused.what;
    EXPECT_EQ(reader.refusalStatus(), refused.status) << refused.what << ": " << reader.refusalReason();
    EXPECT_LE(used, refused.bytes.size()) << refused.what;
  }
}

}  // namespace
}  // namespace tolvar
