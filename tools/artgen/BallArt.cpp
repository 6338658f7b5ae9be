#include "BallArt.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <array>
#include <cmath>
#include <numbers>

namespace artgen {
namespace {

// Column 0 of a frame never reaches the board, so the ball is centred on columns 1..39.
constexpr double CentreX = 20.5;
constexpr double RestRadius = 15.5;
constexpr double GroundY = 37.0;
constexpr double RestCentreY = GroundY - RestRadius;

// Okabe-Ito hues, nudged apart in lightness so that no two balls meet under protanopia, deuteranopia or
// tritanopia; each also carries its own glyph for players who still cannot tell two apart.
constexpr std::array<QRgb, ColorCount> Palette = {
    0xEE9500,  // orange
    0x55BAFF,  // sky blue
    0x00A266,  // bluish green
    0xFFF05A,  // yellow
    0x1670C0,  // blue
    0xBD4700,  // vermillion
    0xC77AAB,  // reddish purple
};

enum class Glyph { Triangle, Ring, Plus, Star, Square, Diamond, Heart };
constexpr std::array<Glyph, ColorCount> Glyphs = {
    Glyph::Triangle, Glyph::Ring, Glyph::Plus, Glyph::Star, Glyph::Square, Glyph::Diamond, Glyph::Heart,
};

QColor Mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QColor WithAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// A glyph in a unit box centred on the origin (coordinates within about -1..1).
QPainterPath GlyphPath(Glyph glyph)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    switch (glyph) {
    case Glyph::Triangle:
        path.moveTo(0, -1.0);
        path.lineTo(1.0, 0.8);
        path.lineTo(-1.0, 0.8);
        path.closeSubpath();
        break;
    case Glyph::Ring:
        path.addEllipse(QPointF(0, 0), 0.95, 0.95);
        path.addEllipse(QPointF(0, 0), 0.5, 0.5);
        path.setFillRule(Qt::OddEvenFill);
        break;
    case Glyph::Plus:
        path.addRect(-0.3, -1.0, 0.6, 2.0);
        path.addRect(-1.0, -0.3, 2.0, 0.6);
        break;
    case Glyph::Star:
        for (int i = 0; i < 10; ++i) {
            const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            const double r = (i % 2 == 0) ? 1.1 : 0.45;
            const QPointF p(r * std::cos(angle), r * std::sin(angle) + 0.1);
            i == 0 ? path.moveTo(p) : path.lineTo(p);
        }
        path.closeSubpath();
        break;
    case Glyph::Square:
        path.addRect(-0.78, -0.78, 1.56, 1.56);
        break;
    case Glyph::Diamond:
        path.moveTo(0, -1.1);
        path.lineTo(0.85, 0);
        path.lineTo(0, 1.1);
        path.lineTo(-0.85, 0);
        path.closeSubpath();
        break;
    case Glyph::Heart:
        path.moveTo(0, 1.0);
        path.cubicTo(-1.3, 0.1, -1.0, -1.1, 0, -0.45);
        path.cubicTo(1.0, -1.1, 1.3, 0.1, 0, 1.0);
        path.closeSubpath();
        break;
    }
    return path;
}

void PaintShadow(QPainter& painter, const BallPose& pose, double groundY)
{
    if (pose.shadow <= 0)
        return;
    const double rx = pose.rx * 1.02 * pose.shadowWidth;
    const double ry = 2.4;
    const QPointF centre(pose.centre.x(), groundY + 0.6);
    QRadialGradient gradient(centre, rx);
    gradient.setColorAt(0.0, WithAlpha(Qt::black, 0.55 * pose.shadow));
    gradient.setColorAt(0.6, WithAlpha(Qt::black, 0.3 * pose.shadow));
    gradient.setColorAt(1.0, WithAlpha(Qt::black, 0.0));
    painter.save();
    painter.translate(centre);
    painter.scale(1.0, ry / rx);
    painter.translate(-centre);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, rx, rx);
    painter.restore();
}

// The glow of a ball about to burst: a soft halo of its own colour.
void PaintHalo(QPainter& painter, const QColor& base, double glow)
{
    if (glow <= 0)
        return;
    // Stays inside the frame even on the largest flare, so the halo never ends in a hard cell edge.
    const double outer = RestRadius * 1.15;
    QRadialGradient gradient(QPointF(0, 0), outer);
    gradient.setColorAt(RestRadius * 0.9 / outer, WithAlpha(Mix(base, Qt::white, 0.6), 0.7 * glow));
    gradient.setColorAt(1.0, WithAlpha(base, 0.0));
    painter.setBrush(gradient);
    painter.drawEllipse(QPointF(0, 0), outer, outer);
}

void PaintBody(QPainter& painter, const QColor& base)
{
    const double r = RestRadius;
    QRadialGradient body(QPointF(-0.25 * r, -0.3 * r), 1.3 * r, QPointF(-0.4 * r, -0.45 * r));
    body.setColorAt(0.0, Mix(base, Qt::white, 0.55));
    body.setColorAt(0.25, Mix(base, Qt::white, 0.18));
    body.setColorAt(0.55, base);
    body.setColorAt(0.82, Mix(base, Qt::black, 0.35));
    body.setColorAt(1.0, Mix(base, Qt::black, 0.6));
    painter.setBrush(body);
    painter.drawEllipse(QPointF(0, 0), r, r);

    // Light thrown back from the board brightens the lower rim and makes the ball read as round.
    QPainterPath ball;
    ball.addEllipse(QPointF(0, 0), r, r);
    painter.save();
    painter.setClipPath(ball, Qt::IntersectClip);
    QRadialGradient rim(QPointF(0.15 * r, 0.95 * r), 0.75 * r);
    rim.setColorAt(0.0, WithAlpha(Mix(base, Qt::white, 0.45), 0.65));
    rim.setColorAt(1.0, WithAlpha(base, 0.0));
    painter.setBrush(rim);
    painter.drawEllipse(QPointF(0.15 * r, 0.95 * r), 0.75 * r, 0.75 * r);
    painter.restore();
}

void PaintGlyph(QPainter& painter, const QColor& base, Glyph glyph)
{
    const double size = 0.33 * RestRadius;
    QTransform place;
    place.translate(0.06 * RestRadius, 0.16 * RestRadius);
    place.scale(size, size);
    const QPainterPath path = place.map(GlyphPath(glyph));
    // Engraved: a light lip below a dark cut.
    painter.setBrush(WithAlpha(Mix(base, Qt::white, 0.7), 0.3));
    painter.drawPath(path.translated(0, 0.7));
    painter.setBrush(WithAlpha(Mix(base, Qt::black, 0.55), 0.8));
    painter.drawPath(path);
}

void PaintHighlight(QPainter& painter)
{
    const double r = RestRadius;
    painter.save();
    painter.translate(-0.33 * r, -0.47 * r);
    painter.rotate(-30);
    const double hx = 0.42 * r;
    const double hy = 0.25 * r;
    QRadialGradient gloss(QPointF(0, 0), hx);
    gloss.setColorAt(0.0, WithAlpha(Qt::white, 0.95));
    gloss.setColorAt(0.45, WithAlpha(Qt::white, 0.55));
    gloss.setColorAt(1.0, WithAlpha(Qt::white, 0.0));
    painter.scale(1.0, hy / hx);
    painter.setBrush(gloss);
    painter.drawEllipse(QPointF(0, 0), hx, hx);
    painter.restore();
}

// Frame 0: the ball at rest on the ground, also the next-colour preview.
BallPose Rest()
{
    return {QPointF(CentreX, RestCentreY), RestRadius, RestRadius};
}

// A pose with its bottom `lift` pixels above the ground.
BallPose Lifted(double rx, double ry, double lift)
{
    BallPose pose{QPointF(CentreX, GroundY - lift - ry), rx, ry};
    pose.shadow = 1.0 - lift / 9.0;
    pose.shadowWidth = 1.0 - lift / 18.0;
    return pose;
}

// Bounce frames, shown in their order and then rest: squash on the ground, stretch upwards, hang at the
// top, fall, touch down softly.
struct BounceStep {
    double rx, ry;  // the radii, squashed or stretched
    double lift;    // how far its bottom is off the ground
};
constexpr std::array<BounceStep, BounceLast - BounceFirst + 1> Bounce = {{
    {17.6, 13.4, 0.0},
    {14.6, 16.6, 2.5},
    {15.2, 15.9, 5.0},
    {15.5, 15.5, 5.6},
    {14.9, 16.2, 3.2},
    {16.4, 14.6, 0.0},
}};

BallPose BouncePose(int frame)
{
    if (frame < BounceFirst || frame > BounceLast)
        return Rest();
    const BounceStep& step = Bounce[std::size_t(frame - BounceFirst)];
    return Lifted(step.rx, step.ry, step.lift);
}

// Grow-in frames, shown from the last down to the first: a dot that swells to nearly full size.
BallPose GrowPose(int frame)
{
    static constexpr std::array<double, GrowLast - GrowFirst + 1> Scale = {0.93, 0.8, 0.62, 0.42, 0.2};
    const double s = Scale[std::size_t(frame - GrowFirst)];
    BallPose pose{QPointF(CentreX, GroundY - RestRadius * s), RestRadius * s, RestRadius * s};
    pose.shadow = s;
    return pose;
}

// Vanish frames, shown in their order: the ball flares up, bursts into droplets that fly apart, shrink and fade, and is gone.
struct VanishStep {
    double core;      // size of what is left of the ball, 0 = gone
    double glow;      // how white-hot it is
    double distance;  // how far the droplets have flown from the centre, 0 = not yet out
    double droplet;   // their radius
    double opacity;
};
constexpr std::array<VanishStep, VanishLast - VanishFirst + 1> Vanish = {{
    {1.0, 0.45, 0, 0, 0},
    {1.03, 1.0, 0, 0, 0},
    {0.72, 0.85, 10.5, 3.9, 1.0},
    {0.46, 0.6, 13.0, 3.4, 1.0},
    {0.24, 0.35, 14.8, 2.9, 0.95},
    {0.08, 0.2, 16.0, 2.4, 0.85},
    {0, 0, 16.9, 1.9, 0.68},
    {0, 0, 17.5, 1.5, 0.5},
    {0, 0, 17.9, 1.1, 0.32},
    {0, 0, 18.2, 0.8, 0.15},
}};

// A soft flash of the ball's colour behind the first droplets.
void PaintPuff(QPainter& painter, const QColor& base, double strength)
{
    const QPointF centre(CentreX, RestCentreY);
    const double radius = 17.5;
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0.0, WithAlpha(Mix(base, Qt::white, 0.5), 0.5 * strength));
    gradient.setColorAt(1.0, WithAlpha(base, 0.0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, radius, radius);
}

void PaintVanish(QPainter& painter, int color, int frame, double groundY)
{
    const VanishStep& step = Vanish.at(std::size_t(frame - VanishFirst));
    if (step.distance > 0 && step.core > 0.3)
        PaintPuff(painter, BallColor(color), step.core);
    if (step.core > 0) {
        BallPose pose = Rest();
        pose.rx = pose.ry = RestRadius * step.core;
        pose.glow = step.glow;
        pose.shadow = step.core;
        PaintBall(painter, color, pose, groundY);
    }
    if (step.distance <= 0)
        return;
    // Odd droplets lag a little behind, so the burst does not look like a drawn ring.
    constexpr int Droplets = 8;
    for (int i = 0; i < Droplets; ++i) {
        const double angle = (i + 0.5) * 2 * std::numbers::pi / Droplets;
        const double distance = step.distance * ((i % 2) ? 0.84 : 1.0);
        const double size = step.droplet * ((i % 2) ? 0.8 : 1.0);
        BallPose droplet{QPointF(CentreX + distance * std::cos(angle), RestCentreY + distance * std::sin(angle)),
                         size, size};
        droplet.shadow = 0;
        painter.save();
        painter.setOpacity(step.opacity);
        PaintBall(painter, color, droplet, groundY);
        painter.restore();
    }
}

void PaintFrame(QPainter& painter, int color, int frame)
{
    if (frame >= VanishFirst && frame <= VanishLast)
        PaintVanish(painter, color, frame, GroundY);
    else if (frame >= GrowFirst)
        PaintBall(painter, color, GrowPose(frame), GroundY);
    else
        PaintBall(painter, color, BouncePose(frame), GroundY);
}

}  // namespace

QColor EmptyCellColor()
{
    return QColor(0x2A, 0x33, 0x41);
}

QColor BallColor(int color)
{
    return QColor::fromRgb(Palette.at(std::size_t(color)));
}

void PaintBall(QPainter& painter, int color, const BallPose& pose, double groundY)
{
    const QColor base = Mix(BallColor(color), Qt::white, 0.35 * pose.glow);
    PaintShadow(painter, pose, groundY);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.translate(pose.centre);
    painter.scale(pose.rx / RestRadius, pose.ry / RestRadius);
    PaintHalo(painter, base, pose.glow);
    PaintBody(painter, base);
    // Droplets and the first dots of a grow-in are too small to carry a readable glyph.
    if (pose.rx >= 0.5 * RestRadius)
        PaintGlyph(painter, base, Glyphs.at(std::size_t(color)));
    PaintHighlight(painter);
    painter.restore();
}

QImage MakeSheet(int scale)
{
    QImage sheet(SheetWidth * scale, SheetHeight * scale, QImage::Format_RGB32);
    sheet.fill(EmptyCellColor());
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn in the coordinates of the single-size sheet: the outlines are rendered at the finer grid, never
    // enlarged from the smaller picture.
    painter.scale(scale, scale);
    for (int color = 0; color < ColorCount; ++color) {
        for (int frame = 0; frame < FrameCount; ++frame) {
            painter.save();
            painter.translate(frame * FrameSize, color * FrameSize);
            // Column 0 never reaches a cell: keep it, like everything around the ball, the empty colour.
            painter.setClipRect(QRect(FrameSize - CellWidth, 0, CellWidth, CellHeight));
            PaintFrame(painter, color, frame);
            painter.restore();
        }
    }
    return sheet;
}

}  // namespace artgen
