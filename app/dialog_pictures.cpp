#include "app/dialog_pictures.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {

QPixmap Render(const char* svg, int width, int height) {
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer{QByteArray(svg)};
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return pixmap;
}

// Warm paper with two maroon waves along the bottom and a faint ring of dots
// on the right, behind the text.
constexpr const char* kSplashBackground = R"svg(<svg xmlns="http://www.w3.org/2000/svg"
    width="592" height="242" viewBox="0 0 592 242">
  <defs>
    <linearGradient id="paper" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#fffaf0"/>
      <stop offset="1" stop-color="#f7d9c4"/>
    </linearGradient>
  </defs>
  <rect width="592" height="242" fill="url(#paper)"/>
  <g fill="none" stroke="#e8b89a" stroke-width="1.5" opacity="0.7">
    <circle cx="520" cy="120" r="70"/>
    <circle cx="520" cy="120" r="52" stroke-dasharray="3 5"/>
    <circle cx="72" cy="120" r="70"/>
    <circle cx="72" cy="120" r="52" stroke-dasharray="3 5"/>
  </g>
  <path d="M0 200 C 120 170, 220 230, 330 205 S 520 170, 592 195 L 592 242 L 0 242 Z"
        fill="#800000" opacity="0.16"/>
  <path d="M0 215 C 140 195, 260 245, 380 220 S 540 200, 592 212 L 592 242 L 0 242 Z"
        fill="#800000" opacity="0.22"/>
</svg>)svg";

// An identity card: gold contact chip, photo and text lines.
constexpr const char* kCard = R"svg(<svg xmlns="http://www.w3.org/2000/svg"
    width="120" height="63" viewBox="0 0 120 63">
  <defs>
    <linearGradient id="face" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#e9f1ff"/>
      <stop offset="1" stop-color="#bcd3f2"/>
    </linearGradient>
    <linearGradient id="gold" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#f6dc7a"/>
      <stop offset="1" stop-color="#c9982c"/>
    </linearGradient>
  </defs>
  <rect x="1.5" y="1.5" width="117" height="60" rx="7" fill="url(#face)"
        stroke="#1f3f73" stroke-width="2"/>
  <rect x="1.5" y="1.5" width="117" height="11" rx="5" fill="#800000"/>
  <rect x="12" y="22" width="20" height="15" rx="3" fill="url(#gold)" stroke="#8a6a1a"/>
  <path d="M12 29.5 H32 M22 22 V37 M17 22 V26 M27 33 V37" stroke="#8a6a1a" fill="none"/>
  <rect x="88" y="19" width="22" height="28" rx="2" fill="#ffffff" stroke="#1f3f73"/>
  <circle cx="99" cy="29" r="5.5" fill="#7a8fb0"/>
  <path d="M90 46 Q99 33 108 46 Z" fill="#7a8fb0"/>
  <g stroke="#1f3f73" stroke-width="2.2" stroke-linecap="round">
    <path d="M40 24 H80"/><path d="M40 32 H74"/><path d="M40 40 H80"/><path d="M12 50 H62"/>
  </g>
</svg>)svg";

constexpr const char* kAboutBackground = R"svg(<svg xmlns="http://www.w3.org/2000/svg"
    width="460" height="260" viewBox="0 0 460 260">
  <defs>
    <linearGradient id="sky" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#fffdf8"/>
      <stop offset="1" stop-color="#ffe1cf"/>
    </linearGradient>
  </defs>
  <rect width="460" height="260" fill="url(#sky)"/>
  <g fill="none" stroke="#f0c2a6" stroke-width="2" opacity="0.8">
    <circle cx="400" cy="210" r="90"/>
    <circle cx="400" cy="210" r="66" stroke-dasharray="4 6"/>
  </g>
  <path d="M0 235 C 120 215, 240 260, 460 228 L 460 260 L 0 260 Z" fill="#800000" opacity="0.14"/>
</svg>)svg";

constexpr const char* kHeart = R"svg(<svg xmlns="http://www.w3.org/2000/svg"
    width="40" height="40" viewBox="0 0 40 40">
  <path d="M20 35 C 6 25, 2 17, 6 10 C 10 3, 18 5, 20 11 C 22 5, 30 3, 34 10 C 38 17, 34 25, 20 35 Z"
        fill="#c0392b" stroke="#7b1d14" stroke-width="1.5"/>
  <path d="M11 12 C 12 9, 15 8, 17 10" stroke="#ffffff" stroke-width="2" fill="none"
        stroke-linecap="round" opacity="0.7"/>
</svg>)svg";

constexpr const char* kLetter = R"svg(<svg xmlns="http://www.w3.org/2000/svg"
    width="40" height="40" viewBox="0 0 40 40">
  <rect x="4" y="9" width="32" height="22" rx="3" fill="#fdf6e3" stroke="#1f3f73"
        stroke-width="2"/>
  <path d="M5 11 L20 23 L35 11" fill="none" stroke="#1f3f73" stroke-width="2"
        stroke-linejoin="round"/>
</svg>)svg";

constexpr const char* kGear = R"svg(<svg xmlns="http://www.w3.org/2000/svg"
    width="32" height="32" viewBox="0 0 32 32">
  <g transform="translate(16 16)" fill="#5a6b82" stroke="#2c3a4f" stroke-width="1">
    <path d="M-2.5 -14 H2.5 L3.5 -9.5 L7.5 -7.5 L11.5 -10 L14.5 -6.5 L11.5 -3 L12.5 1.5
             L16 3.5 L14 8.5 L9.5 8 L7 11.5 L8 15.5 L3 16 L1 12.5 L-3.5 12.5 L-5.5 16
             L-10 14 L-9 9.5 L-12 6.5 L-16 7 L-16 2 L-12.5 0 L-12.5 -4 L-15.5 -7 L-12 -11
             L-8 -9 L-4 -11 Z" transform="scale(0.85)"/>
    <circle r="4.5" fill="#f4f6fa"/>
  </g>
</svg>)svg";

constexpr const char* kInfo = R"svg(<svg xmlns="http://www.w3.org/2000/svg"
    width="32" height="32" viewBox="0 0 32 32">
  <circle cx="16" cy="16" r="14" fill="#2f6cc0" stroke="#173a6e" stroke-width="1.5"/>
  <circle cx="16" cy="9" r="2.4" fill="#ffffff"/>
  <rect x="13.8" y="13" width="4.4" height="12" rx="1.5" fill="#ffffff"/>
</svg>)svg";

} // namespace

QPixmap SplashBackground() {
    return Render(kSplashBackground, 592, 242);
}

QPixmap SplashEmblem() {
    return Render(kCard, 120, 63);
}

QPixmap AboutBackground(int width, int height) {
    return Render(kAboutBackground, width, height);
}

QPixmap SupportPicture() {
    return Render(kHeart, 40, 40);
}

QPixmap ContactPicture() {
    return Render(kLetter, 40, 40);
}

QIcon OptionsIcon() {
    return QIcon(Render(kGear, 32, 32));
}

QIcon AboutIcon() {
    return QIcon(Render(kInfo, 32, 32));
}
