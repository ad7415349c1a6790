#pragma once
// Reads HTTP/1.1 requests from the bytes of one connection as they arrive, in bounded
// memory: the head (request line and headers) and the body each have a limit, and a
// request past one is refused as soon as that is known, before the rest is read.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvar {

struct HttpLimits {
  std::size_t maxHeadBytes = 16 * 1024;  // request line, header lines and chunk trailers
  std::size_t maxHeaderCount = 64;
  std::size_t maxBodyBytes = 64 * 1024;  // after chunked decoding
};

struct HttpRequest {
  std::string method;
  std::string path;  // percent-decoded, without the query
  std::vector<std::pair<std::string, std::string>> query;  // decoded, in order
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent
  std::string body;
  bool keepAlive = true;
  std::string peer;  // the client's address, filled by the server
  std::string id;    // unique per request, filled by the server

  // Case-insensitive; the first header of that name, or null.
  const std::string* Header(std::string_view name) const;
};

class HttpRequestReader {
 public:
  enum class State { NeedMore, Complete, Refused };

  explicit HttpRequestReader(HttpLimits limits) : limits_(limits) {}

  // Takes what it can of `data` and returns how many bytes it used: none past the end of
  // a complete or refused request (the next request's bytes stay with the caller).
  std::size_t Feed(std::string_view data);
  State state() const { return state_; }
  // Whether the client waits for "100 Continue" before it sends the body.
  bool WantsContinue() const { return wantsContinue_; }
  void ContinueSent() { wantsContinue_ = false; }
  // The status of a refusal (400, 413, 431, 501, 505) and one line saying why.
  int refusalStatus() const { return refusalStatus_; }
  const std::string& refusalReason() const { return refusalReason_; }
  // Any byte of a request seen yet (a connection between requests has none).
  bool Started() const { return started_; }

  // The complete request; the reader starts over for the next one.
  HttpRequest Take();

 private:
  enum class Part { Head, Body, ChunkSize, ChunkData, ChunkDataEnd, Trailers };

  bool Refused(int status, std::string reason);  // always false
  bool ParseHead();
  // Feeds one line of the chunk framing; false when refused.
  bool ChunkLine(std::string_view line);

  HttpLimits limits_;
  State state_ = State::NeedMore;
  Part part_ = Part::Head;
  bool started_ = false;
  bool wantsContinue_ = false;
  int refusalStatus_ = 0;
  std::string refusalReason_;
  std::string line_;  // the head so far, or the current framing line
  std::size_t headBytes_ = 0;
  std::size_t bodyLeft_ = 0;  // of the Content-Length body, or of the current chunk
  HttpRequest request_;
};

}  // namespace tolvar
