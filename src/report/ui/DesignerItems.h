#pragma once

#include "report/ReportTemplate.h"

#include <QGraphicsObject>

namespace report {

// Scene units of the designer's canvas: pixels at 96 dpi, so fonts look as they print at 100 %.
constexpr double kDesignUnitsPerMm = 96 / 25.4;
// Positions and sizes snap to this grid (millimetres).
constexpr double kDesignGridMm = 0.5;

double snapToGrid(double mm);

// The name of a band type as the designer shows it ("Seitenkopf").
QString bandTypeCaption(report::BandType type);

// A band on the canvas: a caption strip above its area. Clicking selects it; dragging its lower
// edge changes its height.
class BandItem : public QGraphicsObject {
    Q_OBJECT
public:
    static constexpr double kCaptionHeight = 16;

    BandItem(const report::Band& band, int index, double widthMm);

    int index() const { return m_index; }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void heightChanged(int band, double heightMm);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    bool onLowerEdge(const QPointF& pos) const;

    QString m_caption;
    int m_index;
    double m_width;  // scene units
    double m_height; // scene units
    bool m_resizing = false;
};

// An object on the canvas, a child of its band's item. It can be dragged, and resized by the
// grip at its lower right corner; both snap to the grid and are reported in millimetres.
class ObjectItem : public QGraphicsObject {
    Q_OBJECT
public:
    ObjectItem(const report::ReportObject& object, const report::PageSetup& page, int band,
               int index);

    int band() const { return m_band; }
    int index() const { return m_index; }
    // Shows the object as it is now (after its properties changed).
    void setObject(const report::ReportObject& object);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void geometryEdited(int band, int index, const QRectF& geometryMm);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    QRectF shapeRect() const; // the object's own rectangle in item units
    bool onGrip(const QPointF& pos) const;

    report::ReportObject m_object;
    const report::PageSetup& m_page;
    int m_band;
    int m_index;
    bool m_resizing = false;
    bool m_dragging = false; // only mouse moves snap to the grid
};

} // namespace report
