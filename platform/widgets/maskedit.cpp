/*
 * Keeps a line edit's text to fixed positions by doing the editing itself: typed and pasted
 * characters go through typeChar, deletions through blank, and both end in setContent, which sets
 * m_modified. mustRefuse reads that flag when Tab, Enter or a loss of focus tries to end the
 * entry, and refuse then answers. Calls meant for the line edit are written QLineEdit::setText,
 * because the class's own setText realigns the text and clears m_modified.
 */
#include "platform/widgets/maskedit.h"

#include "platform/widgets/application.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace quorin {

namespace {

const QString Blanks(TMaskEdit::Positions, QLatin1Char(' '));

// Focus that moves with the window or a popup neither starts nor ends an entry, so switching
// windows half-way through a number is not refused and keeps the entry text.
bool withWindow(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

TMaskEdit::TMaskEdit(QWidget *parent) : QLineEdit(parent) {
    QLineEdit::setText(Blanks);
    setMaxLength(Positions);
    // The context menu and drag and drop would change the text without passing typeChar, and so
    // without the position check.
    setContextMenuPolicy(Qt::NoContextMenu);
    setDragEnabled(false);
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

bool TMaskEdit::takes(int position, QChar ch) {
    if (position < 0 || position >= Positions)
        return false;
    if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
        return true;
    // With three positions a blank is taken at 0 and 1 but not at 2; digits are taken at all
    // three.
    return ch == QLatin1Char(' ') && position < Positions - 1;
}

std::string TMaskEdit::Text() const {
    const QString content = text();
    qsizetype first = 0;
    while (first < content.size() && content.at(first) == QLatin1Char(' '))
        ++first;
    return content.mid(first).toStdString();
}

std::string TMaskEdit::EditText() const {
    return text().toStdString();
}

void TMaskEdit::setText(std::string_view value) {
    const QString given =
        QString::fromLatin1(value.data(), qsizetype(value.size())).left(Positions);
    // The cut to Positions above keeps this padding count from going negative: "7" becomes two
    // blanks and 7, "1234" becomes "123" with no padding.
    QString content = QString(Positions - given.size(), QLatin1Char(' ')) + given;
    for (int i = 0; i < Positions; ++i) {
        // "1a3" becomes "1 3". A blank in the last position is not taken either, but is replaced
        // by a blank, so an empty value gives three blanks.
        if (!takes(i, content.at(i)))
            content[i] = QLatin1Char(' ');
    }
    QLineEdit::setText(content);
    m_modified = false;
}

void TMaskEdit::setContent(const QString &content, int cursor) {
    // QLineEdit::setText moves the caret to the end, so the caret has to be set after it.
    QLineEdit::setText(content);
    setCursorPosition(cursor);
    m_modified = true;
}

// Blanks the positions from `from` up to but not including `to`, and leaves the caret at `from`.
// The length never changes, so the characters behind keep their positions.
void TMaskEdit::blank(int from, int to) {
    QString content = text();
    for (int i = from; i < to && i < Positions; ++i)
        content[i] = QLatin1Char(' ');
    setContent(content, from);
}

void TMaskEdit::typeChar(QChar ch) {
    int pos = cursorPosition();
    if (hasSelectedText()) {
        // The start and length are read before blank replaces the text, since that drops the
        // selection. The selection stays blanked even when the character is then refused.
        pos = selectionStart();
        blank(pos, pos + int(selectedText().size()));
    }
    // This also stops typing with the caret behind the last position: takes(3, ch) is false, so
    // the write to content[pos] below stays inside the text.
    if (!takes(pos, ch)) {
        setCursorPosition(pos);
        beep();
        return;
    }
    QString content = text();
    content[pos] = ch;
    setContent(content, pos + 1);
}

void TMaskEdit::beep() {
    QApplication::beep();
    emit beeped();
}

// Only a change by the user can be refused: after the program's setText m_modified is false, so a
// blank last position it left does not hold the focus.
bool TMaskEdit::mustRefuse() const {
    return m_modified && text().at(Positions - 1) == QLatin1Char(' ');
}

// The refusal: the beep at once; the focus back into the field and the error
// box once the event that tried to leave has been handled.
void TMaskEdit::refuse(bool focusLeft, bool byClick) {
    beep();
    emit refused();
    // Qt moves the focus on a mouse press before it hands the press to the control, so a filter
    // installed here still catches that same press. The flag keeps a second refusal from
    // installing it again.
    if (byClick && !m_swallowClick) {
        m_swallowClick = true;
        qApp->installEventFilter(this);
    }
    // With this object as the context, the queued call is dropped if the field is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, focusLeft] {
            if (focusLeft && !hasFocus()) {
                // m_returning tells focusInEvent that this is no new entry; otherwise it would
                // take the refused text as the entry text and clear m_modified, and the next
                // attempt to leave would succeed.
                m_returning = true;
                setFocus(Qt::OtherFocusReason);
                m_returning = false;
            }
            Application::showErrorBox(InvalidInputMessage);
        },
        Qt::QueuedConnection);
}

bool TMaskEdit::event(QEvent *e) {
    // No input method: the line edit would answer that it takes one whatever
    // its attribute says, and composed text ("á" from a dead key) would go
    // around the mask. Keys come as keys; composed text is dropped.
    if (e->type() == QEvent::InputMethodQuery) {
        auto *query = static_cast<QInputMethodQueryEvent *>(e);
        // The line edit answers first, so that its own value for ImEnabled is the one overwritten.
        QLineEdit::event(e);
        if (query->queries() & Qt::ImEnabled)
            query->setValue(Qt::ImEnabled, false);
        return true;
    }
    if (e->type() == QEvent::InputMethod)
        return true;
    if (e->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(e);
        // Tab has to be caught here: QWidget::event moves the focus on it before keyPressEvent
        // would run.
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && mustRefuse()) {
            refuse(false, false);
            return true;
        }
    }
    return QLineEdit::event(e);
}

void TMaskEdit::keyPressEvent(QKeyEvent *e) {
    const int key = e->key();
    const bool control = e->modifiers() & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Escape:
        if (!m_modified) {
            // An ignored key goes on to the parent widget, so a dialog can still act on Escape,
            // and likewise on Enter below.
            e->ignore();
            return;
        }
        QLineEdit::setText(m_entryText);
        m_modified = false;
        selectAll();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mustRefuse())
            refuse(false, false);
        else
            e->ignore();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        QLineEdit::keyPressEvent(e);
        return;
    case Qt::Key_Backspace:
        if (hasSelectedText())
            blank(selectionStart(), selectionStart() + int(selectedText().size()));
        else if (cursorPosition() > 0)
            blank(cursorPosition() - 1, cursorPosition());
        return;
    case Qt::Key_Delete:
        if (hasSelectedText())
            blank(selectionStart(), selectionStart() + int(selectedText().size()));
        else if (cursorPosition() < Positions) {
            const int pos = cursorPosition();
            blank(pos, pos + 1);
        }
        return;
    default:
        break;
    }
    // The standard shortcuts are matched before the test for Ctrl further down, which would turn
    // them away.
    if (e->matches(QKeySequence::SelectAll) || e->matches(QKeySequence::Copy)) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (e->matches(QKeySequence::Cut)) {
        if (hasSelectedText()) {
            // The copy has to come first, because blank removes the selection.
            copy();
            blank(selectionStart(), selectionStart() + int(selectedText().size()));
        }
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        // A refused character beeps and leaves the caret where it is, and the next one is tried at
        // the same position: "1a2" pasted at the start puts 1 and 2 in the first two positions.
        for (const QChar ch : QApplication::clipboard()->text())
            typeChar(ch);
        return;
    }
    if (control || (e->modifiers() & Qt::AltModifier)) {
        e->ignore();
        return;
    }
    const QString typed = e->text();
    if (typed.isEmpty() || !typed.at(0).isPrint()) {
        e->ignore();
        return;
    }
    for (const QChar ch : typed)
        typeChar(ch);
}

void TMaskEdit::focusInEvent(QFocusEvent *e) {
    if (!m_returning && !withWindow(e->reason())) {
        m_entryText = text();
        m_modified = false;
    }
    QLineEdit::focusInEvent(e);
}

void TMaskEdit::focusOutEvent(QFocusEvent *e) {
    QLineEdit::focusOutEvent(e);
    // Tab is refused in event() before the focus moves; here it has already gone, so refuse is
    // told to bring it back, and to swallow the click if the mouse took it.
    if (!withWindow(e->reason()) && mustRefuse())
        refuse(true, e->reason() == Qt::MouseFocusReason);
}

void TMaskEdit::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::MiddleButton)
        return;
    QLineEdit::mousePressEvent(e);
}

void TMaskEdit::mouseReleaseEvent(QMouseEvent *e) {
    // On X11 QLineEdit pastes the selection on the middle button's release, which would insert
    // text past the mask.
    if (e->button() == Qt::MiddleButton)
        return;
    QLineEdit::mouseReleaseEvent(e);
}

// While a refused click is under way, its press and release reach no control.
bool TMaskEdit::eventFilter(QObject *watched, QEvent *e) {
    // The application filter sees events for all objects; only those for widgets are held back,
    // and the release ends the swallowing.
    if (m_swallowClick && watched->isWidgetType()) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return true;
        case QEvent::MouseButtonRelease:
            m_swallowClick = false;
            qApp->removeEventFilter(this);
            return true;
        default:
            break;
        }
    }
    return QLineEdit::eventFilter(watched, e);
}

} // namespace quorin
