// TSpinEdit: an edit box with an up and a down step button at its right edge,
// holding a whole number between MinValue and MaxValue.
//
// The state is the text; the number is derived from it:
//
//   Value()        the whole text converted by the runtime's string-to-integer
//                  conversion (tryStrToInt: leading blanks, one sign, "$", "x"
//                  or "0x" hexadecimal, nothing after the digits, 32 bits).
//                  Text that does not convert reads MinValue. Reading never
//                  clamps: the text "150" reads 150.
//   setValue(v)    clamps v to MinValue..MaxValue (nothing is clamped when
//                  MinValue == MaxValue) and sets the text to its decimal form.
//   leaving        when the focus moves to another control, a value that
//                  clamping would change is set again: "150" -> "99", "0" ->
//                  "1". Text that does not convert stays as typed (it reads
//                  MinValue, which needs no clamping). Switching windows or
//                  opening the edit's context menu is not leaving.
//   stepping       the up button and the Up key set Value() + Increment, the
//                  down button and the Down key Value() - Increment, through
//                  setValue (so stepping stops at the limits; from text that
//                  does not convert, Up gives MinValue + Increment). Each key
//                  press, the keyboard's own repeat included, is one step. A
//                  click steps once, on release over the button; holding the
//                  left button on it steps after 400 ms and then every 100 ms.
//                  The sum is taken in 64 bits and held to the 32-bit range
//                  before clamping, so stepping never wraps around.
//   typing         digits, "+", "-", the locale's decimal separator and
//                  control characters other than Enter (Backspace, Ctrl+C,
//                  Ctrl+X, Ctrl+V, Ctrl+A...) are taken; any other character,
//                  blanks and Enter included, is discarded with the system
//                  beep (beeped() is emitted for each). Keys that type nothing
//                  (arrows, Home, Delete...) edit as usual. Paste takes any
//                  text, which then reads by the rules above. There is no
//                  input method: a dead key followed by a letter arrives as
//                  keys (the letter is refused), never as a composed "á";
//                  composed text sent all the same is refused likewise.
//   entering       entering by keyboard (Tab, Backtab, a shortcut, focus set
//                  by the program) selects the whole text; entering by a mouse
//                  click leaves the caret where the click put it.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>
#include <string_view>

class QLineEdit;
class QToolButton;

namespace quorin {

class TSpinEdit : public QWidget {
    Q_OBJECT

public:
    explicit TSpinEdit(QWidget *parent = nullptr);

    std::int32_t Value() const;
    void setValue(std::int32_t value);

    std::int32_t MinValue() const { return m_minValue; }
    void setMinValue(std::int32_t value) { m_minValue = value; }
    std::int32_t MaxValue() const { return m_maxValue; }
    void setMaxValue(std::int32_t value) { m_maxValue = value; }
    std::int32_t Increment() const { return m_increment; }
    void setIncrement(std::int32_t value) { m_increment = value; }

    // The text as UTF-8 bytes.
    std::string Text() const;
    void setText(std::string_view text);
    void SelectAll();

    // Pieces, for layout and tests.
    QLineEdit *editor() const { return m_edit; }
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

    // The delay before a held step button repeats, and the repeat interval
    // (RepeatDelayMs and RepeatIntervalMs unless set otherwise, e.g. shorter
    // in a test).
    static constexpr int RepeatDelayMs = 400;
    static constexpr int RepeatIntervalMs = 100;
    void setRepeatDelays(int firstMs, int thenMs);

    // The clamp of setValue.
    std::int32_t clamp(std::int64_t value) const;
    // Whether a typed character is taken (rule of "typing" above).
    static bool isValidChar(char16_t ch);

signals:
    // A typed character was discarded and the system beep sounded.
    void beeped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void step(std::int64_t delta);
    void leave();
    void beep();
    void layoutParts();

    QLineEdit *m_edit;
    QToolButton *m_up;
    QToolButton *m_down;
    std::int32_t m_minValue = 0;
    std::int32_t m_maxValue = 0;
    std::int32_t m_increment = 1;
    // Focus went away with the window (deactivation, a popup): coming back
    // is not entering.
    bool m_leftWithWindow = false;
};

} // namespace quorin
