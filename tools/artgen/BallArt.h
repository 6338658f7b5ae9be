#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>

#include "engine/BoardGeometry.h"

class QPainter;

namespace artgen {

// The one colour that empty cells, frame backgrounds and the sheet's top-left corner share.
QColor EmptyCellColor();

// Base colour of ball colour 0..6.
QColor BallColor(int color);

// Where and how a ball stands: centre, the two radii (squash and stretch) and how much it glows.
struct BallPose {
    QPointF centre;
    double rx = 0;
    double ry = 0;
    double glow = 0;         // 0 = normal, 1 = flashing white-hot just before it bursts
    double shadow = 1;       // strength of the ground shadow, 0 = none
    double shadowWidth = 1;  // the shadow shrinks when the ball lifts off
};

// Paints a shaded ball of colour 0..6 with its shadow on the ground line groundY.
void PaintBall(QPainter& painter, int color, const BallPose& pose, double groundY);

// The whole sheet: a row of FrameCount frames for each of the ColorCount colours, laid out as the game
// copies them (engine/BoardGeometry.h). At scale 2 the same drawing is rendered at double the
// pixels, for high-density screens: every coordinate of the layout doubles.
QImage MakeSheet(int scale = 1);

}  // namespace artgen
