#include "wire/sigv4.h"

#include <algorithm>
#include <cctype>
#include <ctime>


namespace tolvar {
namespace {

constexpr std::string_view ALGORITHM = "AWS4-HMAC-SHA256";

std::string Lowercase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string UriEncode(std::string_view text) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += DIGITS[byte >> 4];
      encoded += DIGITS[byte & 15];
    }
  }
  return encoded;
}

// Every segment encoded twice, as services other than S3 expect.
std::string CanonicalPath(std::string_view path) {
  if (path.empty()) return "/";
  std::string canonical;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    canonical += UriEncode(UriEncode(path.substr(start, slash - start)));
    if (slash < path.size()) canonical += '/';
    start = slash + 1;
  }
  return canonical;
}

// Trimmed, with inner runs of blanks collapsed to one.
std::string CanonicalValue(std::string_view value) {
  std::string canonical;
  bool blank = false;
  for (const char c : value) {
    if (c == ' ' || c == '\t') {
      blank = !canonical.empty();
      continue;
    }
    if (blank) canonical += ' ';
    blank = false;
    canonical += c;
  }
  return canonical;
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

const std::string* RequestToSign::Header(std::string_view lowercaseName) const {
  for (const auto& [name, value] : headers) {
    if (Lowercase(name) == lowercaseName) return &value;
  }
  return nullptr;
}

std::string AmzDate(std::int64_t unixSeconds) {
  const std::time_t time = unixSeconds;
  std::tm utc{};
  gmtime_r(&time, &utc);
  char text[17];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

std::optional<std::int64_t> ParseAmzDate(std::string_view text) {
  if (text.size() != 16 || text[8] != 'T' || text[15] != 'Z') return std::nullopt;
  auto number = [&](std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  std::tm utc{};
  utc.tm_year = number(0, 4) - 1900;
  utc.tm_mon = number(4, 2) - 1;
  utc.tm_mday = number(6, 2);
  utc.tm_hour = number(9, 2);
  utc.tm_min = number(11, 2);
  utc.tm_sec = number(13, 2);
  if (utc.tm_year < 0 || utc.tm_mon < 0 || utc.tm_mon > 11 || utc.tm_mday < 1 || utc.tm_mday > 31 ||
      utc.tm_hour < 0 || utc.tm_hour > 23 || utc.tm_min < 0 || utc.tm_min > 59 || utc.tm_sec < 0 || utc.tm_sec > 60) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(timegm(&utc));
}

std::string CanonicalRequestHead(const RequestToSign& request, const std::vector<std::string>& signedHeaders) {
  std::vector<std::string> query;
  for (const auto& [name, value] : request.query) query.push_back(UriEncode(name) + "=" + UriEncode(value));
  std::sort(query.begin(), query.end());
  std::string canonical = request.method + "\n" + CanonicalPath(request.path) + "\n";
  for (std::size_t i = 0; i < query.size(); ++i) canonical += (i ? "&" : "") + query[i];
  canonical += "\n";
  for (const std::string& name : signedHeaders) {
    std::string values;
    for (const auto& [headerName, value] : request.headers) {
      if (Lowercase(headerName) != name) continue;
      if (!values.empty()) values += ',';
      values += CanonicalValue(value);
    }
    canonical += name + ":" + values + "\n";
  }
  canonical += "\n";
  for (std::size_t i = 0; i < signedHeaders.size(); ++i) canonical += (i ? ";" : "") + signedHeaders[i];
  return canonical + "\n";
}

std::string StringToSignHead(std::string_view amzDate, const CredentialScope& scope) {
  return std::string(ALGORITHM) + "\n" + std::string(amzDate) + "\n" + scope.Text() + "\n";
}

std::string SigningKeyStart(std::string_view secretKey) { return "AWS4" + std::string(secretKey); }

std::array<std::string, 4> SigningKeySteps(const CredentialScope& scope) {
  return {scope.date, scope.region, scope.service, "aws4_request"};
}

SigningPlan PrepareToSign(RequestToSign& request, const AwsCredentials& credentials, std::string_view region,
                          std::string_view service, std::int64_t now) {
  SigningPlan plan;
  plan.amzDate = AmzDate(now);
  request.headers.emplace_back("x-amz-date", plan.amzDate);
  if (!credentials.sessionToken.empty()) request.headers.emplace_back("x-amz-security-token", credentials.sessionToken);
  for (const auto& header : request.headers) plan.signedHeaders.push_back(Lowercase(header.first));
  std::sort(plan.signedHeaders.begin(), plan.signedHeaders.end());
  plan.signedHeaders.erase(std::unique(plan.signedHeaders.begin(), plan.signedHeaders.end()), plan.signedHeaders.end());
  plan.scope = {plan.amzDate.substr(0, 8), std::string(region), std::string(service)};
  return plan;
}

std::string AuthorizationValue(std::string_view accessKeyId, const SigningPlan& plan, std::string_view signature) {
  std::string signedList;
  for (std::size_t i = 0; i < plan.signedHeaders.size(); ++i) signedList += (i ? ";" : "") + plan.signedHeaders[i];
  return std::string(ALGORITHM) + " Credential=" + std::string(accessKeyId) + "/" + plan.scope.Text() +
         ", SignedHeaders=" + signedList + ", Signature=" + std::string(signature);
}

std::optional<Authorization> ParseAuthorization(std::string_view header) {
  if (header.substr(0, ALGORITHM.size()) != ALGORITHM || header.size() == ALGORITHM.size() ||
      header[ALGORITHM.size()] != ' ') {
    return std::nullopt;
  }
  header.remove_prefix(ALGORITHM.size() + 1);
  std::optional<std::string> credential, signedHeaders, signature;
  while (!header.empty()) {
    const std::size_t comma = std::min(header.find(','), header.size());
    const std::string part = Trimmed(header.substr(0, comma));
    header.remove_prefix(std::min(comma + 1, header.size()));
    const std::size_t equals = part.find('=');
    if (equals == std::string::npos) return std::nullopt;
    const std::string name = part.substr(0, equals);
    std::optional<std::string>* slot = name == "Credential"      ? &credential
                                       : name == "SignedHeaders" ? &signedHeaders
                                       : name == "Signature"     ? &signature
                                                                 : nullptr;
    if (slot == nullptr || slot->has_value()) return std::nullopt;
    *slot = part.substr(equals + 1);
  }
  if (!credential || !signedHeaders || !signature || signedHeaders->empty()) return std::nullopt;

  Authorization parsed;
  std::vector<std::string> pieces;
  for (std::size_t start = 0; start <= credential->size();) {
    const std::size_t slash = std::min(credential->find('/', start), credential->size());
    pieces.push_back(credential->substr(start, slash - start));
    start = slash + 1;
  }
  if (pieces.size() != 5 || pieces[4] != "aws4_request" || pieces[0].empty()) return std::nullopt;
  parsed.accessKeyId = pieces[0];
  parsed.scope = {pieces[1], pieces[2], pieces[3]};
  for (std::size_t start = 0; start <= signedHeaders->size();) {
    const std::size_t semicolon = std::min(signedHeaders->find(';', start), signedHeaders->size());
    std::string name = signedHeaders->substr(start, semicolon - start);
    if (name.empty() || name != Lowercase(name)) return std::nullopt;
    parsed.signedHeaders.push_back(std::move(name));
    start = semicolon + 1;
  }
  if (!std::is_sorted(parsed.signedHeaders.begin(), parsed.signedHeaders.end())) return std::nullopt;
  parsed.signature = *signature;
  return parsed;
}

}  // namespace tolvar
