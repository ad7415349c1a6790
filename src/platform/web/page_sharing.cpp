#include "platform/web/page_sharing.h"

#include "platform/web/page_bridge.h"

namespace tolvar {

void PageSharing::Share(const std::string& text, const std::string& fragment) {
  tolvar_page_share(text.c_str(), fragment.c_str());
}

}  // namespace tolvar
