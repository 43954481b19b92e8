#include "platform/SyntaxColours.h"

#include <algorithm>
#include <cmath>

namespace Quillmere {

namespace {

constexpr double ReadableContrast = 4.5;
constexpr double HighContrast = 7;

// The hue each kind leans to; drawn nearer the text colour as far as the contrast needs.
constexpr std::array<QRgb, TextKindCount> Tints = {
    0,         // plain: the text colour itself
    0x1d4f91,  // the NewThing line: blue
    0x7b3f8c,  // group lines: plum
    0x8b2f3a,  // marker lines: brick
    0x2b6e73,  // field names: teal
    0xa0522d,  // numbers: sienna
    0x3d7a33,  // strings: green
};

double luminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

QColor mixed(const QColor& from, const QColor& to, double share) {
    return QColor::fromRgbF(
        static_cast<float>(from.redF() + (to.redF() - from.redF()) * share),
        static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * share),
        static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * share));
}

bool asksForHighContrast(const QPalette& palette) {
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::Text, QPalette::Base},
        {QPalette::WindowText, QPalette::Window},
        {QPalette::ButtonText, QPalette::Button},
        {QPalette::HighlightedText, QPalette::Highlight}};
    return std::all_of(std::begin(pairs), std::end(pairs), [&palette](const auto& pair) {
        return ContrastRatio(palette.color(pair.first), palette.color(pair.second)) >= HighContrast;
    });
}

// The tint drawn a fifth of the way to the text colour, then further until it reads well on
// the base; the text colour itself if nothing nearer does.
QColor quietTint(QRgb tint, const QColor& text, const QColor& base) {
    for (double share = 0.2; share < 1; share += 0.1) {
        const QColor colour = mixed(QColor(tint), text, share);
        if (ContrastRatio(colour, base) >= ReadableContrast) return colour;
    }
    return text;
}

}  // namespace

double ContrastRatio(const QColor& one, const QColor& other) {
    const double a = luminance(one) + 0.05;
    const double b = luminance(other) + 0.05;
    return std::max(a, b) / std::min(a, b);
}

SyntaxColours::SyntaxColours(const QPalette& palette) {
    const QColor text = palette.color(QPalette::Text);
    colours_.fill(text);
    colouring_ = !asksForHighContrast(palette);
    if (!colouring_) return;
    const QColor base = palette.color(QPalette::Base);
    for (std::size_t kind = 1; kind < TextKindCount; ++kind) {
        colours_[kind] = quietTint(Tints[kind], text, base);
    }
}

}  // namespace Quillmere
