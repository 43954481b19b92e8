// The colours the content pane draws each kind of thing syntax in, made from its palette: quiet
// tints that keep at least 4.5:1 of contrast against the palette's base, light ones on a dark
// base. A palette that asks for high contrast (every text colour at least 7:1 against its
// ground, the selection's too) gets none: every kind is drawn in the text colour.
#pragma once

#include <QColor>
#include <QPalette>
#include <array>

#include "text/ThingColouring.h"

namespace Quillmere {

class SyntaxColours {
  public:
    explicit SyntaxColours(const QPalette& palette);

    // False for a high-contrast palette.
    bool Colouring() const { return colouring_; }
    const QColor& Of(TextKind kind) const { return colours_[static_cast<std::size_t>(kind)]; }

  private:
    bool colouring_ = false;
    std::array<QColor, TextKindCount> colours_;
};

// The contrast ratio of two colours, from 1 to 21, as accessibility guidelines count it.
double ContrastRatio(const QColor& one, const QColor& other);

}  // namespace Quillmere
