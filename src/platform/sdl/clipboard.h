#pragma once
// The desktop shares through the system clipboard: the text is there to paste anywhere.
#include "platform/services.h"

namespace tolvar {

class ClipboardSharing : public Sharing {
 public:
  void Share(const std::string& text, const std::string& fragment) override;
};

}  // namespace tolvar
