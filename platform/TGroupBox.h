// A framed box with a title; the controls inside are placed relative to its top-left corner.
#pragma once

#include <QGroupBox>
#include <string>

#include "platform/TControl.h"

namespace Quillmere {

class TGroupBox : public TControl {
  public:
    explicit TGroupBox(TControl* parent);
    std::string Caption() const;
    void SetCaption(const std::string& caption);

  private:
    QGroupBox* box_;
};

}  // namespace Quillmere
