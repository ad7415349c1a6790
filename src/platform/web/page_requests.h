#pragma once
// The page's fetch and Web Crypto (page_bridge.js), whose answers come later, on the main
// thread, through the callbacks given here.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tolvar {

struct PageReply {
  int status = 0;  // 0: no answer (time-out, no network); `error` says why
  std::vector<std::pair<std::string, std::string>> headers;  // names in lowercase
  std::string body;
  std::string error;
};

// A POST to `path` on the page's own origin; at most ten seconds.
void PostFromPage(const std::string& path, const std::vector<std::pair<std::string, std::string>>& headers,
                  const std::string& body, std::function<void(const PageReply&)> done);

// A request signature by its steps, with the browser's HMAC-SHA256 and SHA-256: the
// canonical request is `canonicalHead` and the SHA-256 of `body` in hex; the string to sign
// is `stringToSignHead` and the SHA-256 of that in hex; the key is HMAC-SHA256 keyed with
// `keyStart` over each of `keySteps` in turn, each result keying the next; the signature is
// the last key's HMAC of the string to sign, in hex.
struct SignatureSteps {
  std::string canonicalHead, body, stringToSignHead, keyStart;
  std::vector<std::string> keySteps;
};
// `done` gets the signature, or an empty one and why there is none.
void SignInPage(const SignatureSteps& steps, std::function<void(const std::string& signature, const std::string& error)> done);

}  // namespace tolvar
