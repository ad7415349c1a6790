#pragma once
// A page shares through the browser's share sheet where it has one (a phone's), else the
// clipboard (page_bridge.js).
#include "platform/services.h"

namespace tolvar {

class PageSharing : public Sharing {
 public:
  void Share(const std::string& text, const std::string& fragment) override;
};

}  // namespace tolvar
