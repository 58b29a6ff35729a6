/*
 * Builds an integer field from a line edit and two step buttons laid over its right edge. The
 * edit's text is the only store of the value: Value parses it, and step and setValue write a
 * clamped number back. An event filter on the edit turns Up and Down into steps, refuses
 * characters that isValidChar does not take, and has leave bring the number into range when the
 * focus goes to another control.
 */
#include "platform/widgets/spinedit.h"

#include "platform/rtl/strtoint.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace quorin {

namespace {

bool isControl(char16_t ch) {
    return ch < 0x20 || ch == 0x7f;
}

// Focus lost to another window or a popup is expected back, so it does not count as leaving the
// control.
bool leavesWithWindow(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

TSpinEdit::TSpinEdit(QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_up(new QToolButton(this)),
      m_down(new QToolButton(this)) {
    m_edit->installEventFilter(this);
    m_edit->setAcceptDrops(false);
    // No input method (eventFilter): a dead key and a letter arrive as keys,
    // and the letter is refused as typed, instead of a composed "á".
    m_edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Focus given to the control goes to the edit, the part that takes the keys.
    setFocusProxy(m_edit);
    setFocusPolicy(m_edit->focusPolicy());

    for (QToolButton *button : {m_up, m_down}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        button->setAutoRaise(false);
        // Pressing a step button brings the focus into the edit first.
        connect(button, &QToolButton::pressed, this, [this] {
            // The mouse reason keeps the FocusIn branch of eventFilter from selecting the whole
            // text.
            if (!m_edit->hasFocus())
                m_edit->setFocus(Qt::MouseFocusReason);
        });
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    connect(m_up, &QToolButton::clicked, this, [this] { step(m_increment); });
    // Widening before the minus keeps the negation from overflowing for the smallest 32-bit
    // increment. While a button is held, auto-repeat emits clicked again and again, each time one
    // step.
    connect(m_down, &QToolButton::clicked, this, [this] { step(-std::int64_t{m_increment}); });
    setRepeatDelays(RepeatDelayMs, RepeatIntervalMs);
    layoutParts();
}

void TSpinEdit::setRepeatDelays(int firstMs, int thenMs) {
    for (QToolButton *button : {m_up, m_down}) {
        button->setAutoRepeatDelay(firstMs);
        button->setAutoRepeatInterval(thenMs);
    }
}

// Text that tryStrToInt does not convert counts as m_minValue. The result is not clamped: with a
// range of 1 to 10, a typed 50 reads as 50 until leave corrects it.
std::int32_t TSpinEdit::Value() const {
    const QByteArray text = m_edit->text().toUtf8();
    return tryStrToInt(std::string_view(text.constData(), static_cast<std::size_t>(text.size())))
        .value_or(m_minValue);
}

std::int32_t TSpinEdit::clamp(std::int64_t value) const {
    // Equal limits mean no range at all, so only the 32-bit bounds below apply. Otherwise
    // m_minValue must be the smaller one, as std::clamp requires. With 1 to 10, 14 gives 10; with
    // 0 and 0, 14 stays 14.
    if (m_minValue != m_maxValue)
        value = std::clamp<std::int64_t>(value, m_minValue, m_maxValue);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void TSpinEdit::setValue(std::int32_t value) {
    m_edit->setText(QString::number(clamp(value)));
}

std::string TSpinEdit::Text() const {
    return m_edit->text().toStdString();
}

// The program's text is stored as given, without the typing rule or the range; setValue is the
// call that clamps.
void TSpinEdit::setText(std::string_view text) {
    m_edit->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void TSpinEdit::SelectAll() {
    m_edit->selectAll();
}

bool TSpinEdit::isValidChar(char16_t ch) {
    // Enter's character is refused before the general rule for control characters, which lets the
    // others through so that keys such as Backspace still reach the edit.
    if (ch == u'\r')
        return false;
    if (isControl(ch))
        return true;
    if ((ch >= u'0' && ch <= u'9') || ch == u'+' || ch == u'-')
        return true;
    const QString separator = QLocale().decimalPoint();
    // The decimal separator follows the default locale: where it is a comma, a comma may be typed
    // and a full stop may not.
    return separator.size() == 1 && separator.at(0).unicode() == ch;
}

void TSpinEdit::step(std::int64_t delta) {
    // The sum is made in 64 bits, so a step from the largest 32-bit value stops there instead of
    // wrapping. From 9 with an increment of 5 and a maximum of 10, the result is 10.
    m_edit->setText(QString::number(clamp(std::int64_t{Value()} + delta)));
}

void TSpinEdit::leave() {
    const std::int32_t value = Value();
    // The text is rewritten only when its number is out of range. Text that does not convert
    // counts as m_minValue, which is in range, so it stays as typed.
    if (clamp(value) != value)
        setValue(value);
}

void TSpinEdit::beep() {
    QApplication::beep();
    emit beeped();
}

bool TSpinEdit::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_edit)
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        switch (key->key()) {
        case Qt::Key_Up:
            step(m_increment);
            // Returning true ends the key here; false lets the edit handle it as usual.
            return true;
        case Qt::Key_Down:
            step(-std::int64_t{m_increment});
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return false;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter is consumed, so it does not travel on to a dialog's default button.
            beep();
            return true;
        default:
            break;
        }
        const bool alt = modifiers & Qt::AltModifier;
        const bool control = modifiers & Qt::ControlModifier;
        // Ctrl and Alt together go on to the character check, since some platforms report AltGr
        // that way and it types characters.
        if (alt && !control)
            return false; // a menu or window shortcut; types nothing
        if (control && !alt) {
            // Ctrl+letter types a control character; Ctrl+M is Enter.
            if (key->key() == Qt::Key_M) {
                beep();
                return true;
            }
            return false;
        }
        const QString text = key->text();
        // One refused character drops the whole key. Keys without text, such as Left or Home, skip
        // the loop and reach the edit.
        for (const QChar ch : text) {
            if (!isValidChar(ch.unicode())) {
                beep();
                return true;
            }
        }
        return false;
    }
    case QEvent::InputMethodQuery: {
        // The edit answers, but asks for no input method: the platform's
        // input context then passes the keys on as they are.
        auto *query = static_cast<QInputMethodQueryEvent *>(event);
        // Calling event() directly does not pass the event filters, so the query does not come
        // back here as it would through sendEvent.
        static_cast<QObject *>(m_edit)->event(query);
        if (query->queries() & Qt::ImEnabled)
            query->setValue(Qt::ImEnabled, false);
        return true;
    }
    case QEvent::InputMethod: {
        // Composed text delivered all the same goes by the typing rule.
        auto *input = static_cast<QInputMethodEvent *>(event);
        for (const QChar ch : input->commitString()) {
            if (!isValidChar(ch.unicode())) {
                beep();
                return true;
            }
        }
        return false;
    }
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Coming back with the window keeps the caret and selection as they were; a mouse click
        // keeps the caret it places. Focus arriving in other ways, such as by Tab, selects the
        // whole text, ready to be typed over.
        const bool returning = m_leftWithWindow && leavesWithWindow(reason);
        m_leftWithWindow = false;
        if (reason != Qt::MouseFocusReason && !returning)
            m_edit->selectAll();
        return false;
    }
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        m_leftWithWindow = leavesWithWindow(reason);
        // Switching windows leaves a half-typed number alone; it is brought into range only when
        // the focus moves within the window.
        if (!m_leftWithWindow)
            leave();
        return false;
    }
    default:
        return false;
    }
}

void TSpinEdit::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

// The edit fills the control; the step buttons sit one above the other inside
// its frame at the right edge, and the text stops short of them.
void TSpinEdit::layoutParts() {
    m_edit->setGeometry(rect());
    const int frame = 2;
    // At least 2 pixels are kept so that each button has a height of one or more.
    const int innerHeight = std::max(2, height() - 2 * frame);
    const int buttonWidth = std::max(11, (innerHeight * 3 + 2) / 4);
    // An odd pixel goes to the lower button. At 60 by 25 the inner height is 21 and the buttons
    // are 16 wide at x 42: the upper one starts at y 2 and is 10 high, the lower one starts at y
    // 12 and is 11 high.
    const int upHeight = innerHeight / 2;
    const int x = std::max(0, width() - frame - buttonWidth);
    m_up->setGeometry(x, frame, buttonWidth, upHeight);
    m_down->setGeometry(x, frame + upHeight, buttonWidth, innerHeight - upHeight);
    m_edit->setTextMargins(0, 0, buttonWidth, 0);
    // The edit covers the whole control, so the buttons have to lie above it to be seen and
    // clicked.
    m_up->raise();
    m_down->raise();
}

} // namespace quorin
