/*
 * Canvas items for the template designer: BandItem draws a band's caption strip and dashed area
 * and lets its lower edge be dragged, and ObjectItem paints a report object with the printing code
 * and lets it be moved, or resized from a corner grip. Both keep geometry in scene units
 * (kDesignUnitsPerMm per millimetre) and report edits in millimetres snapped to kDesignGridMm
 * through heightChanged and geometryEdited. A left-button press picks the mode, mouse moves apply
 * it, and the release ends it; the template itself is never changed here, only signalled.
 */
#include "report/ui/DesignerItems.h"

#include "report/ReportPainter.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace report {
namespace {

// Half the side of the grip's hit square, and the margin added around an object's bounding rect.
constexpr double kGrip = 6;      // scene units
// How far above or below a band's lower edge a press still grabs it.
constexpr double kEdgeSlack = 4; // scene units

} // namespace

// Rounds to the nearest grid step: with a 0.5 mm grid, 12.26 mm becomes 24.52 steps, rounds to 25,
// giving 12.5 mm; halfway values round away from zero.
double snapToGrid(double mm) {
    return std::round(mm / kDesignGridMm) * kDesignGridMm;
}

QString bandTypeCaption(report::BandType type) {
    switch (type) {
    case report::BandType::ReportTitle:
        return BandItem::tr("Berichtstitel");
    case report::BandType::PageHeader:
        return BandItem::tr("Seitenkopf");
    case report::BandType::MasterData:
        return BandItem::tr("Datenband");
    case report::BandType::PageFooter:
        return BandItem::tr("Seitenfuß");
    case report::BandType::Summary:
        return BandItem::tr("Zusammenfassung");
    }
    return {};
}

// The caption gets the dataset for data bands and the name in brackets when set. index is reported
// back in heightChanged; z -1 keeps the band below siblings that keep the default z.
BandItem::BandItem(const report::Band& band, int index, double widthMm)
    : m_caption(bandTypeCaption(band.type)), m_index(index), m_width(widthMm * kDesignUnitsPerMm),
      m_height(band.height * kDesignUnitsPerMm) {
    if (band.type == report::BandType::MasterData)
        m_caption += ": " + band.dataset;
    if (!band.name.isEmpty())
        m_caption += "  (" + band.name + ")";
    setFlag(ItemIsSelectable);
    setAcceptHoverEvents(true);
    setZValue(-1);
}

// Reaches up over the caption and kEdgeSlack below the lower edge, so presses and hovers just
// under the edge still reach this item.
QRectF BandItem::boundingRect() const {
    return QRectF(0, -kCaptionHeight, m_width, m_height + kCaptionHeight + kEdgeSlack);
}

void BandItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const QRectF caption(0, -kCaptionHeight, m_width, kCaptionHeight);
    painter->fillRect(caption, isSelected() ? QColor(0x1f, 0x4e, 0x79) : QColor(0xd6, 0xe0, 0xea));
    painter->setPen(isSelected() ? Qt::white : QColor(0x1f, 0x4e, 0x79));
    QFont font = painter->font();
    font.setPixelSize(11);
    painter->setFont(font);
    painter->drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, m_caption);
    painter->setPen(QPen(QColor(0xb0, 0xb8, 0xc0), 0, Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(0, 0, m_width, m_height));
}

bool BandItem::onLowerEdge(const QPointF& pos) const {
    return std::abs(pos.y() - m_height) <= kEdgeSlack;
}

void BandItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event) {
    setCursor(onLowerEdge(event->pos()) ? Qt::SizeVerCursor : Qt::ArrowCursor);
}

// The mode is decided once at the press; the base call still handles selection.
void BandItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    m_resizing = event->button() == Qt::LeftButton && onLowerEdge(event->pos());
    QGraphicsObject::mousePressEvent(event);
}

void BandItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (!m_resizing)
        return QGraphicsObject::mouseMoveEvent(event);
    prepareGeometryChange();
    m_height = std::max(0.0, snapToGrid(event->pos().y() / kDesignUnitsPerMm)) * kDesignUnitsPerMm;
    update();
}

// The height is emitted once, in millimetres, on release rather than on every move.
void BandItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    QGraphicsObject::mouseReleaseEvent(event);
    if (!m_resizing)
        return;
    m_resizing = false;
    emit heightChanged(m_index, m_height / kDesignUnitsPerMm);
}

// m_page is a reference, so the PageSetup must outlive the item. ItemSendsGeometryChanges is what
// makes itemChange receive position changes.
ObjectItem::ObjectItem(const report::ReportObject& object, const report::PageSetup& page, int band,
                       int index)
    : m_object(object), m_page(page), m_band(band), m_index(index) {
    setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    setPos(object.geometry.topLeft() * kDesignUnitsPerMm);
}

// The new object may have a different size, so the geometry change is announced before swapping.
// Since m_object already holds the new position, the following setPos emits no geometryEdited.
void ObjectItem::setObject(const report::ReportObject& object) {
    prepareGeometryChange();
    m_object = object;
    setPos(object.geometry.topLeft() * kDesignUnitsPerMm);
    update();
}

// Anchored at the item origin; a line with negative width or height reaches left or up, which
// boundingRect and paint normalise.
QRectF ObjectItem::shapeRect() const {
    return QRectF(QPointF(0, 0), m_object.geometry.size() * kDesignUnitsPerMm);
}

QRectF ObjectItem::boundingRect() const {
    return shapeRect().normalized().adjusted(-kGrip, -kGrip, kGrip, kGrip);
}

// Uses the same paint routine as printing, scaled to scene units. The grip sits at the
// unnormalised bottom-right, which for a line is its far end.
void ObjectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const QRectF rect = shapeRect();
    report::paintObject(*painter, m_object, rect, kDesignUnitsPerMm, m_page);
    painter->setBrush(Qt::NoBrush);
    if (m_object.kind != report::ObjectKind::Line) {
        painter->setPen(QPen(QColor(0x90, 0x90, 0x90), 0, Qt::DotLine));
        painter->drawRect(rect.normalized());
    }
    if (!isSelected())
        return;
    painter->setPen(QPen(QColor(0x1f, 0x6f, 0xd0), 0, Qt::DashLine));
    painter->drawRect(rect.normalized().adjusted(-1, -1, 1, 1));
    painter->fillRect(
        QRectF(rect.bottomRight() - QPointF(kGrip / 2, kGrip / 2), QSizeF(kGrip, kGrip)),
        QColor(0x1f, 0x6f, 0xd0));
}

// Only a selected item has a grip; the hit area spans ±kGrip (12 × 12 units), twice the drawn
// square.
bool ObjectItem::onGrip(const QPointF& pos) const {
    const QPointF corner = shapeRect().bottomRight();
    return isSelected() && std::abs(pos.x() - corner.x()) <= kGrip &&
           std::abs(pos.y() - corner.y()) <= kGrip;
}

// Positions are snapped and clamped at 0 only during a mouse drag, so setPos from the constructor
// or setObject passes through unchanged. Every actual move during a drag emits geometryEdited, not
// only the release; a position equal to the stored one emits nothing.
QVariant ObjectItem::itemChange(GraphicsItemChange change, const QVariant& value) {
    if (change == ItemPositionChange && m_dragging) {
        const QPointF mm = value.toPointF() / kDesignUnitsPerMm;
        return QPointF(std::max(0.0, snapToGrid(mm.x())), std::max(0.0, snapToGrid(mm.y()))) *
               kDesignUnitsPerMm;
    }
    if (change == ItemPositionHasChanged) {
        const QPointF topLeft = value.toPointF() / kDesignUnitsPerMm;
        if (topLeft != m_object.geometry.topLeft()) {
            m_object.geometry.moveTopLeft(topLeft);
            emit geometryEdited(m_band, m_index, m_object.geometry);
        }
    }
    return QGraphicsObject::itemChange(change, value);
}

void ObjectItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event) {
    setCursor(onGrip(event->pos()) ? Qt::SizeFDiagCursor : Qt::SizeAllCursor);
}

// Resizing and dragging exclude each other, and other buttons start neither.
void ObjectItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    m_resizing = event->button() == Qt::LeftButton && onGrip(event->pos());
    m_dragging = event->button() == Qt::LeftButton && !m_resizing;
    QGraphicsObject::mousePressEvent(event);
}

// The event position is relative to the top-left, so it is the new size. A line may shrink to 0 in
// a direction but cannot turn negative here; other kinds keep at least one grid step.
void ObjectItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (!m_resizing)
        return QGraphicsObject::mouseMoveEvent(event);
    prepareGeometryChange();
    const QPointF mm = event->pos() / kDesignUnitsPerMm;
    // Lines keep a size of 0 in one direction; everything else keeps a little body.
    const double minimum = m_object.kind == report::ObjectKind::Line ? 0 : kDesignGridMm;
    m_object.geometry.setSize(
        QSizeF(std::max(minimum, snapToGrid(mm.x())), std::max(minimum, snapToGrid(mm.y()))));
    update();
}

// The drag flag is cleared on any release; a resize emits its final geometry once.
void ObjectItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    QGraphicsObject::mouseReleaseEvent(event);
    m_dragging = false;
    if (!m_resizing)
        return;
    m_resizing = false;
    emit geometryEdited(m_band, m_index, m_object.geometry);
}

} // namespace report
