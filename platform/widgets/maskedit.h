// TMaskEdit: the lines-per-page field, an edit with the mask "!990;0; ".
//
// The mask gives three character positions: positions 1 and 2 take an
// optional digit, position 3 a required digit. A missing optional character
// is kept as a blank in front ("!"), and the blank shows as a space. The
// field always holds exactly three characters (EditText), blanks included;
// it starts as three blanks.
//
//   Text()           the content with the blanks in front dropped: "066"
//                    reads "066", " 58" reads "58", "   " reads "", "5 8"
//                    reads "5 8"
//   setText(t)       (the program) fills the positions: at most the first
//                    three characters of t, set to the right ("58" -> " 58"),
//                    a character a position does not take becoming a blank;
//                    it clears Modified
//
// Typing (overwrite, never insert):
//   - a digit, or a blank in position 1 or 2, replaces the character at the
//     caret and moves the caret on; a selection is blanked first and typing
//     starts at its beginning; anything else (a letter, a blank in position
//     3, typing past position 3) is refused with the system beep;
//   - Backspace blanks the character before the caret (or the selection),
//     Delete the one after it (or the selection); Ctrl+X copies and blanks;
//     Ctrl+V types the clipboard's characters one by one by the rule above;
//   - caret and selection keys, Ctrl+A and Ctrl+C work as in any edit; other
//     Ctrl keys (undo...) do nothing; the context menu, drag and drop, the
//     middle-button paste and input methods are off.
//   Any change by typing sets Modified.
//
// Entering and leaving:
//   - entering (the focus coming from another control) notes the text as the
//     entry text and clears Modified; the focus coming back with the window
//     or from a popup is not entering;
//   - Escape, after a change, restores the entry text and clears Modified;
//     without a change it is left to the window;
//   - leaving the field (focus out by Tab, Backtab, a click elsewhere, a
//     shortcut or code), or pressing Enter in it, while Modified with a blank
//     in position 3 is refused: the system beep, the focus stays in (or goes
//     back to) the field, and the error box shows "Invalid input value.  Use
//     escape key to abandon changes"; the key or the click that tried to
//     leave has no other effect (a click's press and release never reach the
//     control under the mouse). Without a change, or with a digit in
//     position 3, the field is left freely and Enter does nothing.
#pragma once

#include <QLineEdit>

#include <string>
#include <string_view>

namespace quorin {

class TMaskEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TMaskEdit(QWidget *parent = nullptr);

    static constexpr int Positions = 3;
    static constexpr const char *EditMask = "!990;0; ";
    static constexpr const char *InvalidInputMessage =
        "Invalid input value.  Use escape key to abandon changes";

    std::string Text() const;
    // Hides QLineEdit::setText: the program's text fills the positions.
    void setText(std::string_view text);
    std::string EditText() const;
    bool Modified() const { return m_modified; }

    // Whether a character may stand at a position (0-based).
    static bool takes(int position, QChar ch);

signals:
    // The system beep sounded (a refused character or a refused leaving).
    void beeped();
    // Leaving the field, or Enter, was refused.
    void refused();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool mustRefuse() const;
    void refuse(bool focusLeft, bool byClick);
    void beep();
    void typeChar(QChar ch);
    void blank(int from, int to);
    void setContent(const QString &content, int cursor);

    QString m_entryText;
    bool m_modified = false;
    bool m_returning = false;
    bool m_swallowClick = false;
};

} // namespace quorin
