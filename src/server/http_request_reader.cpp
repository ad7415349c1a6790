/*
 * Parses an HTTP/1.0 or 1.1 request from bytes that may arrive in pieces of any size. Feed gathers
 * the head until its blank line, ParseHead checks it and decides how the body is framed, and Feed
 * then collects either a counted body or chunks, whose framing lines go to ChunkLine. Feed stops
 * at a complete or refused request and returns how many bytes it used, so the caller can keep the
 * rest for the next request. Take hands the request over and resets the reader.
 */
#include "server/http_request_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace tolvar {
namespace {

constexpr std::string_view HEAD_END = "\r\n\r\n";
constexpr std::size_t MAX_CHUNK_LINE_BYTES = 1024;

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool IsTokenChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding ('+' also a blank in a query); nothing for a broken escape.
std::optional<std::string> Decoded(std::string_view text, bool plusIsBlank) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      // Both digits must be there: "%41" gives 4 * 16 + 1 = 65, an "A", while "%4" at the end is
      // broken.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexDigit(text[i + 1]);
      const int low = HexDigit(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += plusIsBlank && text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

// Whether a comma-separated header value holds `token`.
bool HasToken(std::string_view value, std::string_view token) {
  for (std::size_t start = 0; start <= value.size();) {
    const std::size_t comma = std::min(value.find(',', start), value.size());
    if (EqualsIgnoringCase(Trimmed(value.substr(start, comma - start)), token)) return true;
    start = comma + 1;
  }
  return false;
}

}  // namespace

const std::string* HttpRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (EqualsIgnoringCase(key, name)) return &value;
  }
  return nullptr;
}

// Always returns false, so a parsing step can refuse and return in one statement. The state is
// then no longer NeedMore, so Feed takes no more bytes.
bool HttpRequestReader::Refused(int status, std::string reason) {
  state_ = State::Refused;
  refusalStatus_ = status;
  refusalReason_ = std::move(reason);
  return false;
}

std::size_t HttpRequestReader::Feed(std::string_view data) {
  std::size_t used = 0;
  while (used < data.size() && state_ == State::NeedMore) {
    started_ = true;
    const std::string_view rest = data.substr(used);
    switch (part_) {
      case Part::Head: {
        // One byte past the limit is enough to know the head is too long.
        const std::size_t searchFrom = line_.size() < HEAD_END.size() ? 0 : line_.size() - (HEAD_END.size() - 1);
        const std::size_t take = std::min(rest.size(), limits_.maxHeadBytes + 1 - line_.size());
        line_.append(rest.substr(0, take));
        // The blank line may be split between two calls, so the search starts 3 bytes before the
        // new data: with 10 bytes held it starts at 7.
        const std::size_t end = line_.find(HEAD_END, searchFrom);
        const std::size_t headSize = end == std::string::npos ? line_.size() : end + HEAD_END.size();
        // Bytes after the head were appended too and are given back: with 10 held, 50 taken and
        // the head ending at 40, used grows by 50 - (60 - 40) = 30.
        used += take - (line_.size() - headSize);
        line_.resize(headSize);
        if (headSize > limits_.maxHeadBytes) {
          Refused(431, "the request head is longer than " + std::to_string(limits_.maxHeadBytes) + " bytes");
          return used;
        }
        if (end == std::string::npos) continue;
        // Chunk framing and trailers are later added to this count, so they share the head's
        // limit.
        headBytes_ = headSize;
        if (!ParseHead()) return used;
        // Cleared only after ParseHead, which works on views into line_; chunk lines are collected
        // in it next.
        line_.clear();
        break;
      }
      case Part::Body:
      case Part::ChunkData: {
        const std::size_t take = std::min(rest.size(), bodyLeft_);
        request_.body.append(rest.substr(0, take));
        used += take;
        bodyLeft_ -= take;
        if (bodyLeft_ == 0) {
          if (part_ == Part::Body) {
            state_ = State::Complete;
          } else {
            part_ = Part::ChunkDataEnd;
          }
        }
        break;
      }
      case Part::ChunkSize:
      case Part::ChunkDataEnd:
      case Part::Trailers: {
        const std::size_t newline = rest.find('\n');
        const std::size_t take = newline == std::string_view::npos ? rest.size() : newline + 1;
        // The second test bounds the framing of the whole request, so a body cut into endless tiny
        // chunks is refused. A chunk of 1024 bytes costs 7: "400" with its line end, then the line
        // end after the data.
        if (line_.size() + take > MAX_CHUNK_LINE_BYTES || headBytes_ + take > limits_.maxHeadBytes) {
          Refused(431, "the chunk framing or trailers are too long");
          return used;
        }
        line_.append(rest.substr(0, take));
        used += take;
        headBytes_ += take;
        if (newline == std::string_view::npos) continue;
        std::string_view line(line_);
        line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const bool ok = ChunkLine(line);
        line_.clear();
        if (!ok) return used;
        break;
      }
    }
  }
  return used;
}

// Moves from size line to data to line end and back to the size line; a size of 0 leads to the
// trailers, and their blank line completes the request. Trailer lines are dropped.
bool HttpRequestReader::ChunkLine(std::string_view line) {
  if (part_ == Part::ChunkDataEnd) {
    if (!line.empty()) return Refused(400, "a chunk is longer than its size says");
    part_ = Part::ChunkSize;
    return true;
  }
  if (part_ == Part::Trailers) {
    if (line.empty()) state_ = State::Complete;
    return true;
  }
  // An extension after ";" is ignored: "1A;x=1" means 26 bytes. A "0x" prefix is refused, because
  // parsing stops at the "x".
  const std::string_view digits = Trimmed(line.substr(0, line.find(';')));
  std::size_t size = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size, 16);
  // A number too large for size_t still uses up all its digits, so it passes here and gets 413
  // below.
  if (digits.empty() || error == std::errc::invalid_argument || end != digits.data() + digits.size()) {
    return Refused(400, "a chunk size is not a hexadecimal number");
  }
  // The body read so far never passes the limit, so what is left of it cannot underflow.
  if (error == std::errc::result_out_of_range || size > limits_.maxBodyBytes - request_.body.size()) {
    return Refused(413, "the body is longer than " + std::to_string(limits_.maxBodyBytes) + " bytes");
  }
  if (size == 0) {
    part_ = Part::Trailers;
  } else {
    bodyLeft_ = size;
    part_ = Part::ChunkData;
  }
  return true;
}

bool HttpRequestReader::ParseHead() {
  std::string_view head(line_);
  head.remove_suffix(HEAD_END.size());
  std::vector<std::string_view> lines;
  // The <= gives an empty head one empty line, so lines.front() exists.
  for (std::size_t start = 0; start <= head.size();) {
    const std::size_t end = std::min(head.find("\r\n", start), head.size());
    lines.push_back(head.substr(start, end - start));
    start = end + 2;
  }
  // The request line: METHOD SP TARGET SP HTTP/1.x
  const std::string_view requestLine = lines.front();
  const std::size_t firstSpace = requestLine.find(' ');
  const std::size_t lastSpace = requestLine.rfind(' ');
  // One space or none leaves a part missing, and a leading space means an empty method. Extra
  // spaces end up in the target or version, which are checked below.
  if (firstSpace == std::string_view::npos || firstSpace == lastSpace || firstSpace == 0) {
    return Refused(400, "the request line is not METHOD TARGET VERSION");
  }
  const std::string_view method = requestLine.substr(0, firstSpace);
  const std::string_view target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
  const std::string_view version = requestLine.substr(lastSpace + 1);
  if (!std::all_of(method.begin(), method.end(), IsTokenChar)) return Refused(400, "the method is not a token");
  if (version.substr(0, 5) != "HTTP/") return Refused(400, "the request line ends in no HTTP version");
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return Refused(505, "only HTTP/1.0 and 1.1 are served");
  if (target.empty() || target.front() != '/' || target.find_first_of(" \t") != std::string_view::npos) {
    return Refused(400, "the request target is not a path");
  }
  request_.method = std::string(method);
  const std::size_t question = target.find('?');
  // Cut at "?" before decoding, so an escaped "%3F" stays part of the path; "+" is left alone
  // here.
  auto path = Decoded(target.substr(0, question), false);
  if (!path) return Refused(400, "the request path has a broken percent escape");
  request_.path = std::move(*path);
  if (question != std::string_view::npos) {
    const std::string_view query = target.substr(question + 1);
    for (std::size_t start = 0; start < query.size();) {
      const std::size_t amp = std::min(query.find('&', start), query.size());
      const std::string_view pair = query.substr(start, amp - start);
      const std::size_t equals = std::min(pair.find('='), pair.size());
      // Pairs are split before they are decoded: "a=1%262&b" gives a the value "1&2" and b an
      // empty one. Empty pairs, as in "a=1&&b=2", are skipped.
      auto name = Decoded(pair.substr(0, equals), true);
      auto value = Decoded(equals < pair.size() ? pair.substr(equals + 1) : std::string_view(), true);
      if (!name || !value) return Refused(400, "the query has a broken percent escape");
      if (!pair.empty()) request_.query.emplace_back(std::move(*name), std::move(*value));
      start = amp + 1;
    }
  }

  if (lines.size() - 1 > limits_.maxHeaderCount) {
    return Refused(431, "more than " + std::to_string(limits_.maxHeaderCount) + " header lines");
  }
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return Refused(400, "a header line has no name");
    const std::string_view name = line.substr(0, colon);
    if (!std::all_of(name.begin(), name.end(), IsTokenChar)) {
      return Refused(400, "a header name is not a token (or a folded line)");
    }
    request_.headers.emplace_back(std::string(name), std::string(Trimmed(line.substr(colon + 1))));
  }

  const bool http10 = version == "HTTP/1.0";
  if (!http10 && request_.Header("Host") == nullptr) return Refused(400, "no Host header");
  const std::string* connection = request_.Header("Connection");
  // HTTP/1.1 keeps the connection unless told "close"; HTTP/1.0 closes it unless told
  // "keep-alive".
  request_.keepAlive = http10 ? connection != nullptr && HasToken(*connection, "keep-alive")
                              : connection == nullptr || !HasToken(*connection, "close");
  std::optional<std::size_t> length;
  bool chunked = false;
  for (const auto& [name, value] : request_.headers) {
    if (EqualsIgnoringCase(name, "Transfer-Encoding")) {
      // A second Transfer-Encoding header or a list such as "gzip, chunked" is refused as well.
      if (chunked || !EqualsIgnoringCase(Trimmed(value), "chunked")) {
        return Refused(501, "only the chunked transfer coding is served");
      }
      chunked = true;
    } else if (EqualsIgnoringCase(name, "Content-Length")) {
      std::size_t parsed = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
      // Signs and lists such as "5, 5" leave characters unread and get 400; digits that overflow
      // are all read and get 413 below.
      if (value.empty() || end != value.data() + value.size()) {
        return Refused(400, "Content-Length is not a number");
      }
      if (error == std::errc::result_out_of_range || parsed > limits_.maxBodyBytes) {
        return Refused(413, "the body is longer than " + std::to_string(limits_.maxBodyBytes) + " bytes");
      }
      // Repeats of the same number are accepted.
      if (length && *length != parsed) return Refused(400, "two different Content-Length headers");
      length = parsed;
    }
  }
  // Both at once is how requests are smuggled past a proxy that reads the other one.
  if (chunked && length) return Refused(400, "both Content-Length and Transfer-Encoding");
  if (chunked && http10) return Refused(400, "HTTP/1.0 has no chunked transfer coding");

  const std::string* expect = request_.Header("Expect");
  const bool hasBody = chunked || (length && *length > 0);
  // Set only when a body is still to come; without one there is nothing to wait for.
  wantsContinue_ = hasBody && expect != nullptr && EqualsIgnoringCase(*expect, "100-continue");
  if (chunked) {
    part_ = Part::ChunkSize;
  } else if (hasBody) {
    bodyLeft_ = *length;
    // The length was checked against maxBodyBytes above, so the reservation is bounded too.
    request_.body.reserve(*length);
    part_ = Part::Body;
  } else {
    // With no body or a length of 0 the request ends here. Going to Part::Body with nothing left
    // would make Feed wait for one more byte before it could finish.
    state_ = State::Complete;
  }
  return true;
}

// For use once the state is Complete; earlier it would hand over a partial request and lose the
// position. The new reader keeps the limits and clears the rest, so the same object can read the
// next request.
HttpRequest HttpRequestReader::Take() {
  HttpRequest request = std::move(request_);
  request_ = HttpRequest();
  *this = HttpRequestReader(limits_);
  return request;
}

}  // namespace tolvar
