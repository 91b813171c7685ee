#include "app/program_text_edit.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QWheelEvent>
#include <functional>

namespace velkor {

namespace {

// Space between the gutter's edges and its numbers.
constexpr int kGutterPadding = 4;
// The gutter is wide enough for at least this many digits.
constexpr int kGutterMinDigits = 2;

} // namespace

// A strip beside the viewport. It paints itself through its editor and hands
// mouse clicks and the wheel on to the viewport at the nearest point of the
// text area, so a click into a margin or on a row number acts on that row as
// a click at the row's edge does.
class ProgramTextEdit::Strip : public QWidget {
  public:
    using Painter = std::function<void(QWidget&, const QRect&)>;

    Strip(ProgramTextEdit& edit, Painter painter)
        : QWidget(&edit), m_edit(edit), m_painter(std::move(painter)) {
        setCursor(Qt::IBeamCursor);
    }

  protected:
    void paintEvent(QPaintEvent* event) override { m_painter(*this, event->rect()); }
    void mousePressEvent(QMouseEvent* event) override { forward(*event); }
    void mouseMoveEvent(QMouseEvent* event) override { forward(*event); }
    void mouseReleaseEvent(QMouseEvent* event) override { forward(*event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { forward(*event); }
    void wheelEvent(QWheelEvent* event) override {
        QWheelEvent moved(viewportPoint(event->position()), event->globalPosition(),
                          event->pixelDelta(), event->angleDelta(), event->buttons(),
                          event->modifiers(), event->phase(), event->inverted());
        QCoreApplication::sendEvent(m_edit.viewport(), &moved);
    }

  private:
    QPointF viewportPoint(QPointF local) const {
        const QWidget& view = *m_edit.viewport();
        // Strip and viewport are siblings: the way between them is their editor.
        const QPointF point = view.mapFrom(&m_edit, mapTo(&m_edit, local));
        return {std::clamp(point.x(), 0.0, static_cast<qreal>(view.width() - 1)), point.y()};
    }
    void forward(const QMouseEvent& event) {
        QMouseEvent moved(event.type(), viewportPoint(event.position()), event.globalPosition(),
                          event.button(), event.buttons(), event.modifiers());
        QCoreApplication::sendEvent(m_edit.viewport(), &moved);
    }

    ProgramTextEdit& m_edit;
    Painter m_painter;
};

ProgramTextEdit::ProgramTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    // The margins are the strips': the text starts at the viewport's corner.
    document()->setDocumentMargin(0);
    document()->setModified(false);
    m_left = new Strip(*this,
                       [this](QWidget& strip, const QRect& area) { paintLeftStrip(strip, area); });
    m_right = new Strip(*this, [this](QWidget& strip, const QRect& area) {
        QPainter(&strip).fillRect(area, palette().brush(QPalette::Base));
    });
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] {
        if (m_rowNumbers) placeStrips();
    });
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (!m_rowNumbers) return;
        if (dy != 0)
            m_left->scroll(0, dy);
        else
            m_left->update(0, rect.y(), m_left->width(), rect.height());
    });
    placeStrips();
}

ProgramTextEdit::~ProgramTextEdit() = default;

void ProgramTextEdit::setTextMargins(int left, int right) {
    if (left == m_leftMargin && right == m_rightMargin) return;
    m_leftMargin = left;
    m_rightMargin = right;
    placeStrips();
}

void ProgramTextEdit::setRowNumbersVisible(bool visible) {
    if (visible == m_rowNumbers) return;
    m_rowNumbers = visible;
    placeStrips();
    m_left->update();
}

int ProgramTextEdit::gutterWidth() const {
    if (!m_rowNumbers) return 0;
    int digits = 1;
    for (int rows = std::max(1, blockCount()); rows >= 10; rows /= 10)
        ++digits;
    digits = std::max(digits, kGutterMinDigits);
    return 2 * kGutterPadding + fontMetrics().horizontalAdvance(u'9') * digits;
}

void ProgramTextEdit::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    placeStrips();
}

void ProgramTextEdit::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) placeStrips(); // the digits' width changed
}

void ProgramTextEdit::placeStrips() {
    const QMargins margins(gutterWidth() + m_leftMargin, 0, m_rightMargin, 0);
    if (viewportMargins() != margins) setViewportMargins(margins);
    const QRect view = viewport()->geometry();
    m_left->setGeometry(view.left() - margins.left(), view.top(), margins.left(), view.height());
    m_right->setGeometry(view.right() + 1, view.top(), margins.right(), view.height());
}

void ProgramTextEdit::paintLeftStrip(QWidget& strip, const QRect& area) {
    QPainter painter(&strip);
    painter.fillRect(area, palette().brush(QPalette::Base));
    const int gutter = gutterWidth();
    if (gutter == 0) return;
    painter.fillRect(QRect(0, area.top(), gutter, area.height()),
                     palette().brush(QPalette::Window));
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    // The strip's rows are the viewport's: it has the same top and height.
    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    while (block.isValid() && top <= area.bottom()) {
        const qreal height = blockBoundingRect(block).height();
        if (block.isVisible() && top + height >= area.top()) {
            painter.drawText(QRectF(0, top, gutter - kGutterPadding, height),
                             Qt::AlignRight | Qt::AlignTop,
                             QString::number(block.blockNumber() + 1));
        }
        top += height;
        block = block.next();
    }
}

} // namespace velkor
