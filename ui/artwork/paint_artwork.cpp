// Paints the dialog's background (a sunrise over a park with a running path
// and trees) and the application icon. Not part of the build; run once when
// the artwork changes:
//   g++ -std=c++20 -fPIC paint_artwork.cpp $(pkg-config --cflags --libs Qt6Gui) -o paint_artwork
//   QT_QPA_PLATFORM=offscreen ./paint_artwork ../../resources
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <random>

namespace {

// Blends each channel, alpha included, from `a` at 0 to `b` at 1. `t` is not clamped; the callers
// here keep it between 0 and 0.8.
QColor Mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(
      a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
      a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// Sky from night blue at the top to warm light at the horizon, with the sun's
// glow around `sun`.
void PaintSky(QPainter& p, const QRectF& area, double horizon, const QPointF& sun, double scale) {
  QLinearGradient sky(0, area.top(), 0, horizon);
  sky.setColorAt(0.0, QColor("#1f2d5c"));
  sky.setColorAt(0.35, QColor("#5a4f8c"));
  sky.setColorAt(0.62, QColor("#d9728a"));
  sky.setColorAt(0.82, QColor("#f7a35c"));
  sky.setColorAt(1.0, QColor("#ffe3a1"));
  // The two extra units below the horizon take the colour of the last stop, since a gradient pads
  // beyond its end.
  p.fillRect(QRectF(area.left(), area.top(), area.width(), horizon - area.top() + 2), sky);

  QRadialGradient glow(sun, 420 * scale);
  glow.setColorAt(0.0, QColor(255, 250, 220, 230));
  glow.setColorAt(0.15, QColor(255, 226, 150, 170));
  glow.setColorAt(0.5, QColor(255, 180, 120, 60));
  glow.setColorAt(1.0, QColor(255, 160, 120, 0));
  // The last stop is fully transparent, so the padding beyond the glow's radius adds nothing to
  // the rest of the area.
  p.fillRect(area, glow);

  // PaintClouds sets no pen of its own: its puffs have no outline only because the sky is painted
  // first.
  p.setPen(Qt::NoPen);
  QRadialGradient disc(sun, 52 * scale);
  disc.setColorAt(0.0, QColor("#fffbe8"));
  disc.setColorAt(0.8, QColor("#fff1b8"));
  disc.setColorAt(1.0, QColor(255, 236, 170, 0));
  p.setBrush(disc);
  p.drawEllipse(sun, 52 * scale, 52 * scale);
}

// Wispy clouds lit from below.
void PaintClouds(QPainter& p, double scale, std::mt19937& random) {
  std::uniform_real_distribution<double> jitter(-1, 1);
  const struct {
    double x, y, w;
  } clouds[] = {{120, 150, 260}, {430, 90, 200}, {820, 170, 240}, {300, 250, 180}};
  for (const auto& c : clouds) {
    // Seven puffs overlap into one cloud. For a width of 260 they stand about 37 apart with a
    // radius of about 52 before the jitter.
    for (int i = 0; i < 7; ++i) {
      const QPointF centre((c.x + i * c.w / 7 + jitter(random) * 10) * scale,
                           (c.y + jitter(random) * 6) * scale);
      const double rx = (c.w / 5 + jitter(random) * 12) * scale;
      const double ry = (14 + jitter(random) * 5) * scale;
      // The gradient is a circle of radius rx but the ellipse is much flatter, so a puff fades out
      // sideways and is cut off at its top and bottom while still visible.
      QRadialGradient puff(centre, rx);
      puff.setColorAt(0.0, QColor(255, 214, 200, 90));
      puff.setColorAt(1.0, QColor(255, 214, 200, 0));
      p.setBrush(puff);
      p.drawEllipse(centre, rx, ry);
    }
  }
}

// Builds a closed shape from the bottom edge up to a wavy skyline, so that filling it covers all
// that lies beneath. y grows downwards, hence the subtraction. The sum in brackets lies between
// -0.7 and 1, so the skyline stays between base - height and base + 0.7 * height: for 455 and 45
// that is 410 to 486.5.
QPainterPath Ridge(double width, double base, double height, double phase, double waves,
                   double bottom) {
  QPainterPath path;
  path.moveTo(0, bottom);
  // The last sample falls on the right edge because 1024 is a multiple of 4. With a width that is
  // not, the outline would slant from the last sample to the bottom corner.
  for (int x = 0; x <= width; x += 4) {
    const double t = x / width;
    const double y = base - height * (0.55 * std::sin(t * waves * M_PI + phase) +
                                      0.3 * std::sin(t * waves * 2.3 * M_PI + phase * 1.7) + 0.15);
    path.lineTo(x, y);
  }
  path.lineTo(width, bottom);
  path.closeSubpath();
  return path;
}

// Draws the trunk, then nine shaded balls over its upper end. All measures are shares of `size`,
// taken from `foot`: at size 100 the trunk runs from 75 above the foot to 3 below it, and the
// balls scatter around a point 105 above it.
void PaintTree(QPainter& p, const QPointF& foot, double size, const QColor& leaves,
               const QPointF& sun, std::mt19937& random, double haze) {
  std::uniform_real_distribution<double> jitter(-1, 1);
  const QColor sky_haze("#f2b38a");
  p.setPen(Qt::NoPen);
  p.setBrush(Mix(QColor("#3b2a1e"), sky_haze, haze));
  p.drawRoundedRect(
      QRectF(foot.x() - size * 0.07, foot.y() - size * 0.75, size * 0.14, size * 0.78), size * 0.04,
      size * 0.04);
  const QColor dark = Mix(leaves.darker(160), sky_haze, haze);
  const QColor light = Mix(leaves.lighter(135), sky_haze, haze * 0.8);
  const QPointF crown(foot.x(), foot.y() - size * 1.05);
  const double toward_sun = sun.x() > foot.x() ? 1 : -1;
  for (int i = 0; i < 9; ++i) {
    const QPointF centre(crown.x() + jitter(random) * size * 0.38,
                         crown.y() + jitter(random) * size * 0.3);
    const double radius = size * (0.32 + 0.1 * jitter(random));
    // The bright centre is shifted up and to the sun's side. The far rim lies about 1.57 radii
    // from it and the gradient ends at 1.3, so that rim is fully dark.
    QRadialGradient shade(centre + QPointF(toward_sun * radius * 0.4, -radius * 0.4), radius * 1.3);
    shade.setColorAt(0.0, light);
    shade.setColorAt(1.0, dark);
    p.setBrush(shade);
    p.drawEllipse(centre, radius, radius);
  }
}

void PaintPine(QPainter& p, const QPointF& foot, double size, double haze) {
  const QColor colour = Mix(QColor("#1f4a32"), QColor("#f2b38a"), haze);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  // Tiers go from bottom to top, each narrower than the last. They are 0.5 tall but only 0.3
  // apart, so they overlap: at size 100 they stand 25, 55 and 85 above the foot, and the tip is at
  // 135.
  for (int tier = 0; tier < 3; ++tier) {
    const double y = foot.y() - size * (0.25 + tier * 0.3);
    const double half = size * (0.32 - tier * 0.07);
    QPainterPath path;
    path.moveTo(foot.x() - half, y);
    path.lineTo(foot.x(), y - size * 0.5);
    path.lineTo(foot.x() + half, y);
    path.closeSubpath();
    p.drawPath(path);
  }
  p.drawRect(QRectF(foot.x() - size * 0.04, foot.y() - size * 0.26, size * 0.08, size * 0.26));
}

// The running path: wide at the viewer, winding to a point below the sun.
QPainterPath RunningPath(double scale) {
  // Runs up the left edge and back down the right one, from 270 wide at the bottom to 8 at y 462.
  // The edges are separate curves, so a bend changed in one needs its match in the other or the
  // path pinches.
  QPainterPath path;
  path.moveTo(250 * scale, 768 * scale);
  path.cubicTo(380 * scale, 660 * scale, 720 * scale, 640 * scale, 650 * scale, 560 * scale);
  path.cubicTo(600 * scale, 505 * scale, 640 * scale, 478 * scale, 690 * scale, 462 * scale);
  path.lineTo(698 * scale, 462 * scale);
  path.cubicTo(668 * scale, 480 * scale, 650 * scale, 505 * scale, 700 * scale, 555 * scale);
  path.cubicTo(790 * scale, 650 * scale, 560 * scale, 690 * scale, 520 * scale, 768 * scale);
  path.closeSubpath();
  return path;
}

// Paints from back to front, each layer covering part of those before it, so the order of the
// steps matters. Positions are given for a canvas of 1024 by 768 and multiplied by `scale`.
void PaintLandscape(QPainter& p, double scale) {
  // The fixed seed makes runs repeatable. Clouds, tree line, grass and the large trees draw from
  // this one sequence in turn, so a draw added or removed early changes everything random after
  // it. The distributions are up to the standard library, so another one may scatter things
  // differently.
  std::mt19937 random(20220916);
  const double width = 1024 * scale;
  const double height = 768 * scale;
  const double horizon = 470 * scale;
  const QPointF sun(690 * scale, 440 * scale);
  p.setRenderHint(QPainter::Antialiasing);

  PaintSky(p, QRectF(0, 0, width, height), horizon, sun, scale);
  PaintClouds(p, scale, random);

  // Far hills, hazy and bluish; nearer ones greener.
  const struct {
    double base, height, phase, waves;
    const char* top;
    const char* bottom;
  } ridges[] = {{455, 45, 0.3, 2.2, "#b07a8e", "#c98f8a"},
                {480, 40, 1.9, 3.1, "#7d7f86", "#8c8a78"},
                {510, 35, 4.2, 2.4, "#4f6f55", "#56744a"}};
  for (const auto& r : ridges) {
    QLinearGradient fill(0, (r.base - r.height) * scale, 0, (r.base + 60) * scale);
    fill.setColorAt(0, QColor(r.top));
    fill.setColorAt(1, QColor(r.bottom));
    p.setBrush(fill);
    p.setPen(Qt::NoPen);
    p.drawPath(Ridge(width, r.base * scale, r.height * scale, r.phase, r.waves, height));
  }

  // Distant tree line along the third ridge.
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < 46; ++i) {
    const double x = unit(random) * width;
    // Keeps the strip below the sun clear, where the path has its far end. A skipped tree is not
    // replaced, so 46 is the upper limit.
    if (std::abs(x - sun.x()) < 40 * scale) {
      continue;
    }
    const double y = (512 + unit(random) * 14) * scale;
    if (unit(random) < 0.4) {
      PaintPine(p, QPointF(x, y), (26 + unit(random) * 14) * scale, 0.45);
    } else {
      PaintTree(p, QPointF(x, y), (18 + unit(random) * 10) * scale, QColor("#3d6b3a"), sun, random,
                0.45);
    }
  }

  // The meadow: warm where the sun reaches it, deep green at the front.
  QLinearGradient meadow(0, 520 * scale, 0, height);
  meadow.setColorAt(0.0, QColor("#7f9a45"));
  meadow.setColorAt(0.35, QColor("#4f8a3a"));
  meadow.setColorAt(1.0, QColor("#24502a"));
  p.setBrush(meadow);
  p.drawPath(Ridge(width, 545 * scale, 18 * scale, 0.8, 1.3, height));
  QRadialGradient warm(QPointF(sun.x(), 560 * scale), 380 * scale);
  warm.setColorAt(0, QColor(255, 210, 120, 110));
  warm.setColorAt(1, QColor(255, 210, 120, 0));
  p.setBrush(warm);
  // Uses the same outline as the meadow, so the light falls on the grass and not on the hills
  // behind. The numbers in both calls must stay equal.
  p.drawPath(Ridge(width, 545 * scale, 18 * scale, 0.8, 1.3, height));

  // Grass blades for texture.
  std::normal_distribution<double> lean(0, 0.25);
  for (int i = 0; i < 1400; ++i) {
    // The power below 1 pushes draws toward the viewer, so the front grass is denser: a draw of
    // 0.5 becomes about 0.62 and gives y of about 682 at scale 1.
    const double y = (540 + std::pow(unit(random), 0.7) * 230) * scale;
    const double x = unit(random) * width;
    const double depth = (y / scale - 540) / 228;
    const double blade = (3 + depth * 12) * scale;
    const QColor colour = Mix(QColor("#9dbb5a"), QColor("#1c4424"), unit(random) * 0.8);
    // The floor of 0.6 keeps distant blades from thinning to nothing; at scale 1 it applies up to
    // a depth of 0.375.
    p.setPen(QPen(colour, std::max(0.6, depth * 1.6 * scale)));
    p.drawLine(QPointF(x, y), QPointF(x + lean(random) * blade, y - blade));
  }
  p.setPen(Qt::NoPen);

  // The path, lit from the far end.
  QLinearGradient sand(0, height, 0, 462 * scale);
  sand.setColorAt(0, QColor("#c9a675"));
  sand.setColorAt(0.6, QColor("#e8c994"));
  sand.setColorAt(1, QColor("#fff0c8"));
  p.setBrush(sand);
  p.drawPath(RunningPath(scale));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(90, 70, 40, 70), 2 * scale));
  p.drawPath(RunningPath(scale));
  p.setPen(Qt::NoPen);

  // Trees beside the path, bigger toward the viewer.
  const struct {
    double x, y, size;
    bool pine;
  } trees[] = {{95, 600, 120, false},  {205, 560, 70, false}, {470, 548, 48, true},
               {560, 532, 38, false},  {800, 540, 52, false}, {880, 575, 90, true},
               {975, 640, 150, false}, {360, 545, 44, false}};
  // Trees are painted in table order, so where two overlap the later entry is on top.
  for (const auto& t : trees) {
    const QPointF foot(t.x * scale, t.y * scale);
    // A soft shadow away from the sun.
    const double away = foot.x() < sun.x() ? -1 : 1;
    const QPointF shade_centre = foot + QPointF(away * t.size * 0.3 * scale, 0);
    QRadialGradient shadow(shade_centre, t.size * 0.6 * scale);
    shadow.setColorAt(0, QColor(10, 30, 10, 90));
    shadow.setColorAt(1, QColor(10, 30, 10, 0));
    p.setBrush(shadow);
    p.drawEllipse(shade_centre, t.size * 0.6 * scale, t.size * 0.12 * scale);
    // Haze thins toward the viewer: about 0.29 at y 532, 0.07 at 600 and none from 620 on. Without
    // the lower limit, y 640 would give a negative share and push Mix past its first colour.
    const double haze = std::max(0.0, 0.3 - (t.y - 530) / 300);
    if (t.pine) {
      // A pine is 1.35 times its size tall, so the factor 1.4 brings it to 1.89, close to the 1.77
      // that a leafy tree can reach.
      PaintPine(p, foot, t.size * 1.4 * scale, haze);
    } else {
      PaintTree(p, foot, t.size * scale, QColor("#3f7d3c"), sun, random, haze);
    }
  }

  // Morning light over everything.
  QRadialGradient light(sun, 700 * scale);
  light.setColorAt(0, QColor(255, 230, 170, 50));
  light.setColorAt(1, QColor(255, 230, 170, 0));
  p.fillRect(QRectF(0, 0, width, height), light);
}

QImage PaintIcon() {
  const int size = 256;
  QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels; clearing them also leaves the corners outside the rounded
  // frame transparent.
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath frame;
  frame.addRoundedRect(QRectF(8, 8, 240, 240), 48, 48);
  p.setClipPath(frame);
  // The landscape, scaled down and cropped around the path and the sun.
  p.save();
  // A scene point (x, y) lands at (x / 2 - 225, y / 2 - 130), so the sun at (690, 440) comes to
  // (120, 90). With the two calls swapped the shift would be halved as well.
  p.translate(-225, -130);
  p.scale(0.5, 0.5);
  PaintLandscape(p, 1.0);
  p.restore();
  // The clip was set before save(), so restore() keeps it. Left on, it would cut away the outer
  // half of the frame's outline drawn at the end.
  p.setClipping(false);

  // A report page with a check mark in the front corner.
  QPainterPath page;
  page.addRoundedRect(QRectF(142, 134, 92, 106), 12, 12);
  p.setPen(QPen(QColor(0, 0, 0, 60), 3));
  p.setBrush(QColor(255, 255, 255, 235));
  p.drawPath(page);
  p.setPen(QPen(QColor("#8a8f98"), 6, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 3; ++i) {
    // The third line stops at 196 instead of 218 to stay clear of the tick's upper tip at (210,
    // 196).
    p.drawLine(QPointF(158, 156 + i * 16), QPointF(218 - (i == 2 ? 22 : 0), 156 + i * 16));
  }
  p.setPen(QPen(QColor("#008000"), 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath tick;
  tick.moveTo(164, 212);
  tick.lineTo(180, 226);
  tick.lineTo(210, 196);
  p.drawPath(tick);

  p.setPen(QPen(QColor(255, 255, 255, 120), 4));
  p.setBrush(Qt::NoBrush);
  p.drawPath(frame);
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  const QString folder = argc > 1 ? argv[1] : ".";

  QImage background(1024, 768, QImage::Format_RGB32);
  QPainter painter(&background);
  PaintLandscape(painter, 1.0);
  // Ends the painting before the image is saved; the painter would otherwise stay active on it
  // until main returns.
  painter.end();
  // The folder must exist already, as save() creates none. A failure here returns 1 before the
  // icon is painted.
  if (!background.save(folder + "/DIALOG-BACKGROUND.jpg", "JPG", 82)) {
    return 1;
  }
  return PaintIcon().save(folder + "/APP-ICON.png", "PNG") ? 0 : 1;
}
