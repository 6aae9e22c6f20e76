/*
 * Defines what each SVG path-command letter does to a path, one function per letter, and lists the
 * ten classes for the command registry. Each function gets one group's numbers, its sub-command,
 * the sub-command run before it and whether the group is relative, and extends the node's path
 * from its current point. Smooth curves look back at the previous sub-command's numbers, or at the
 * path's stored control point, to reflect the last control point.
 */
#include "svg/parse/PTSVGPathCommands.h"

#include "svg/model/PTSVGArc.h"
#include "svg/model/PTSVGPath.h"

namespace {

using Params = const double*;

QPointF point(Params p, int count, int index)
{
    return PTSVGCommand::readCoordinatePair({p, size_t(count)}, index);
}

// The current point to offset a group by: the origin for absolute groups.
QPointF origin(int type, const PTSVGPath& path)
{
    // Relative groups offset by the current point: "l 10 0" from (5,5) ends at (15,5).
    return type == 1 ? path.currentPoint() : QPointF();
}

void runLineTo(Params p, int count, const PTSVGCommand&, const PTSVGCommand*, int type, PTSVGPath& path)
{
    path.mutablePath().lineTo(point(p, count, 0) + origin(type, path));
}

void runMove(Params p, int count, const PTSVGCommand& command, const PTSVGCommand* previous, int type,
             PTSVGPath& path)
{
    // Later pairs of one move command are implicit lines.
    if (command.isSubCommand() && previous && previous->isLetter('m')) {
        runLineTo(p, count, command, previous, type, path);
        return;
    }
    // A relative m with no current point yet, as at the start of a path, is taken as absolute.
    const QPointF offset = path.mutablePath().hasCurrentPoint() ? origin(type, path) : QPointF();
    path.mutablePath().moveTo(point(p, count, 0) + offset);
}

void runHorizontal(Params p, int, const PTSVGCommand&, const PTSVGCommand*, int type, PTSVGPath& path)
{
    const QPointF current = path.currentPoint();
    path.mutablePath().lineTo({type == 1 ? current.x() + p[0] : p[0], current.y()});
}

void runVertical(Params p, int, const PTSVGCommand&, const PTSVGCommand*, int type, PTSVGPath& path)
{
    const QPointF current = path.currentPoint();
    path.mutablePath().lineTo({current.x(), type == 1 ? current.y() + p[0] : p[0]});
}

void runCurve(Params p, int count, const PTSVGCommand&, const PTSVGCommand*, int type, PTSVGPath& path)
{
    const QPointF o = origin(type, path);
    path.mutablePath().curveTo(point(p, count, 0) + o, point(p, count, 1) + o, point(p, count, 2) + o);
}

// The second control point of a previous c or s group in absolute terms, or nothing to reflect.
bool previousCubicControl(const PTSVGCommand* previous, QPointF current, QPointF& control)
{
    // Only a c or s before it gives a point to reflect; otherwise the first control point is the
    // current point.
    if (!previous || !(previous->isLetter('c') || previous->isLetter('s')))
        return false;
    const auto q = previous->parameters();
    const bool curve = previous->isLetter('c');
    control = PTSVGCommand::readCoordinatePair(q, curve ? 1 : 0);
    // A relative group's numbers are offsets from where it started, and current minus its end
    // offset recovers that start: "c 0 0 4 2 10 0" from (5,5) leaves current (15,5), so its
    // control is (4,2) + (15,5) − (10,0) = (9,7).
    if (previous->type() == 1)
        control += current - PTSVGCommand::readCoordinatePair(q, curve ? 2 : 1);
    return true;
}

void runSmoothCurve(Params p, int count, const PTSVGCommand&, const PTSVGCommand* previous, int type, PTSVGPath& path)
{
    const QPointF current = path.currentPoint();
    QPointF control;
    // Reflecting through the current point: control (9,7) and current (15,5) give (21,3).
    const QPointF first = previousCubicControl(previous, current, control) ? 2 * current - control : current;
    const QPointF o = origin(type, path);
    path.mutablePath().curveTo(first, point(p, count, 0) + o, point(p, count, 1) + o);
}

void runQuadratic(Params p, int count, const PTSVGCommand&, const PTSVGCommand*, int type, PTSVGPath& path)
{
    const QPointF o = origin(type, path);
    path.mutablePath().quadTo(point(p, count, 0) + o, point(p, count, 1) + o);
}

void runSmoothQuadratic(Params p, int count, const PTSVGCommand&, const PTSVGCommand* previous, int type,
                        PTSVGPath& path)
{
    const QPointF current = path.currentPoint();
    QPointF control = current;
    // After q the control is rebuilt from q's numbers, as q stores none; after t the stored point
    // is used, so chains of t keep reflecting.
    if (previous && previous->isLetter('q')) {
        const auto q = previous->parameters();
        QPointF previousControl = PTSVGCommand::readCoordinatePair(q, 0);
        if (previous->type() == 1)
            previousControl += current - PTSVGCommand::readCoordinatePair(q, 1);
        control = 2 * current - previousControl;
    } else if (previous && previous->isLetter('t')) {
        control = 2 * current - path.lastControlPoint();
    }
    // Stored so a following t can reflect it.
    path.setLastControlPoint(control);
    path.mutablePath().quadTo(control, point(p, count, 0) + origin(type, path));
}

void runArc(Params, int, const PTSVGCommand& command, const PTSVGCommand*, int type, PTSVGPath& path)
{
    // Arc reads through the command rather than p, rewound so the seven numbers come from the
    // start; each flag counts only when exactly 1.
    command.resetRead();
    const QPointF radii = command.readPoint();
    const double angle = command.readFloat();
    const bool largeArc = command.readBOOL();
    const bool sweep = command.readBOOL();
    const QPointF end = command.readPoint() + origin(type, path);
    PTSVGArc::append(path.mutablePath(), radii, angle, largeArc, sweep, end);
}

void runClose(Params, int, const PTSVGCommand&, const PTSVGCommand*, int, PTSVGPath& path)
{
    path.close();
}

} // namespace

const PTSVGCommandClass PTSVGPathCommands::Move{u'm', 2, runMove};
const PTSVGCommandClass PTSVGPathCommands::LineTo{u'l', 2, runLineTo};
const PTSVGCommandClass PTSVGPathCommands::HorizontalLine{u'h', 1, runHorizontal};
const PTSVGCommandClass PTSVGPathCommands::VerticalLine{u'v', 1, runVertical};
const PTSVGCommandClass PTSVGPathCommands::Curve{u'c', 6, runCurve};
const PTSVGCommandClass PTSVGPathCommands::SmoothCurve{u's', 4, runSmoothCurve};
const PTSVGCommandClass PTSVGPathCommands::QuadraticCurve{u'q', 4, runQuadratic};
const PTSVGCommandClass PTSVGPathCommands::SmoothQuadraticCurve{u't', 2, runSmoothQuadratic};
const PTSVGCommandClass PTSVGPathCommands::Arc{u'a', 7, runArc};
const PTSVGCommandClass PTSVGPathCommands::Close{u'z', 0, runClose};

const std::array<const PTSVGCommandClass*, 10>& PTSVGPathCommands::all()
{
    static const std::array<const PTSVGCommandClass*, 10> classes{
        &Move, &LineTo, &HorizontalLine, &VerticalLine, &Curve, &SmoothCurve, &QuadraticCurve,
        &SmoothQuadraticCurve, &Arc, &Close};
    return classes;
}
