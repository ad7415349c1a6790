/*
 * Matches the page's later answers to the callbacks waiting for them. A request stores its
 * callback under a fresh number and passes that number to the page; the exported functions look
 * the number up, take the callback out and call it with the answer. Posts and signatures draw on
 * one counter but wait in separate maps, so an answer of one kind cannot reach a callback of the
 * other.
 */
#include "platform/web/page_requests.h"

#include <emscripten/emscripten.h>

#include <map>

#include <nlohmann/json.hpp>

#include "platform/web/page_bridge.h"

namespace tolvar {

namespace {

// What waits for the page, by the number the page answers with.
std::map<int, std::function<void(const PageReply&)>> posts;
std::map<int, std::function<void(const std::string&, const std::string&)>> signatures;
int next = 1;

}  // namespace

void PostFromPage(const std::string& path, const std::vector<std::pair<std::string, std::string>>& headers,
                  const std::string& body, std::function<void(const PageReply&)> done) {
  const int id = next++;
  // Stored before the page is called, so even an answer given during that call finds its callback.
  posts[id] = std::move(done);
  nlohmann::json named = nlohmann::json::object();
  // A header name given twice keeps only its last value, as the JSON object holds one per name.
  for (const auto& [name, value] : headers) named[name] = value;
  tolvar_page_post(id, path.c_str(), named.dump().c_str(), body.c_str());
}

void SignInPage(const SignatureSteps& steps,
                std::function<void(const std::string& signature, const std::string& error)> done) {
  const int id = next++;
  signatures[id] = std::move(done);
  const nlohmann::json recipe = {{"canonicalHead", steps.canonicalHead}, {"body", steps.body},
                                 {"stringToSignHead", steps.stringToSignHead}, {"keyStart", steps.keyStart},
                                 {"keySteps", steps.keySteps}};
  tolvar_page_sign(id, recipe.dump().c_str());
}

}  // namespace tolvar

using namespace tolvar;

extern "C" {

EMSCRIPTEN_KEEPALIVE void tolvar_posted(int id, int status, const char* headers, const char* body, const char* error) {
  const auto waiting = posts.find(id);
  if (waiting == posts.end()) return;
  // Taken out before it is called: the callback may start another request, and a repeated answer
  // with this number finds nothing.
  const auto done = std::move(waiting->second);
  posts.erase(waiting);
  PageReply reply{status, {}, body ? body : "", error ? error : ""};
  // Parsing without exceptions: malformed headers yield no object, so the reply goes on with an
  // empty header list.
  const nlohmann::json named = nlohmann::json::parse(headers ? headers : "{}", nullptr, false);
  if (named.is_object())
    for (const auto& [name, value] : named.items())
      if (value.is_string()) reply.headers.emplace_back(name, value.get<std::string>());
  done(reply);
}

EMSCRIPTEN_KEEPALIVE void tolvar_signed(int id, const char* signature, const char* error) {
  const auto waiting = signatures.find(id);
  if (waiting == signatures.end()) return;
  const auto done = std::move(waiting->second);
  signatures.erase(waiting);
  done(signature ? signature : "", error ? error : "");
}
}
