// The code under test writes to peers that may close first (Redis, the DynamoDB stand-in, an
// HTTP client): the write then fails with EPIPE, which the code handles, since tolvar-server
// runs with SIGPIPE ignored. Test programs run that code in-process, so they ignore it too,
// rather than die of the signal at random.
#include <csignal>

namespace {

[[maybe_unused]] const bool kSigpipeIgnored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;

}  // namespace
