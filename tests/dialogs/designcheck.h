// Checks a built form against its design table (platform/widgets/
// formdesign.h): each control where the table puts it, and what can go wrong
// with a layout: controls outside their parent, controls covering each
// other, captions that do not fit, a tab order other than the design's.
#pragma once

#include "platform/widgets/formdesign.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace quorin::test {

// The caption's room: a label's width, a button's contents (its frame and a
// radio button's indicator left out).
inline bool captionFits(const QWidget &w) {
    const QFontMetrics metrics(w.font());
    if (const auto *label = qobject_cast<const QLabel *>(&w))
        return metrics.horizontalAdvance(label->text()) <= w.width();
    const auto *button = qobject_cast<const QAbstractButton *>(&w);
    if (!button)
        return true;
    QStyleOptionButton option;
    option.initFrom(&w);
    option.text = button->text();
    const bool radio = qobject_cast<const QRadioButton *>(&w) != nullptr;
    const QRect room = w.style()->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_PushButtonContents, &option, &w);
    return metrics.horizontalAdvance(button->text()) <= room.width();
}

// `neverShown`: controls the form keeps hidden for good (they may lie under
// others).
inline void expectBuiltAsDesigned(QWidget &form, std::span<const ControlDesign> design,
                                  double scale, const std::set<std::string> &neverShown = {}) {
    const auto scaled = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
    const auto find = [&form](const char *name) -> QWidget * {
        return name ? form.findChild<QWidget *>(QString::fromUtf8(name)) : &form;
    };
    for (const ControlDesign &row : design) {
        QWidget *w = find(row.name);
        ASSERT_NE(w, nullptr) << row.name;
        EXPECT_EQ(w->parentWidget(), find(row.parent)) << row.name;
        const QRect designed(scaled(row.left), scaled(row.top), scaled(row.width),
                             scaled(row.height));
        if (qobject_cast<QLabel *>(w)) {
            // A label grows to its caption.
            EXPECT_EQ(w->pos(), designed.topLeft()) << row.name;
            EXPECT_EQ(w->height(), designed.height()) << row.name;
            EXPECT_GE(w->width(), designed.width()) << row.name;
        } else {
            EXPECT_EQ(w->geometry(), designed) << row.name;
        }
        EXPECT_EQ(w->isHidden(), !row.visible) << row.name;
        if (row.caption) {
            const auto *button = qobject_cast<QAbstractButton *>(w);
            const auto *label = qobject_cast<QLabel *>(w);
            ASSERT_TRUE(button || label) << row.name;
            EXPECT_EQ(button ? button->text() : label->text(), QString::fromUtf8(row.caption))
                << row.name;
            EXPECT_TRUE(captionFits(*w)) << row.name << ": caption cut";
        }
        if (row.parent)
            EXPECT_TRUE(find(row.parent)->rect().contains(w->geometry()))
                << row.name << " reaches out of " << row.parent;
        else
            EXPECT_TRUE(QRect(QPoint(0, 0), QSize(scaled(2000), scaled(2000))).contains(w->pos()));
    }
    for (std::size_t i = 0; i < std::size(design); ++i) {
        for (std::size_t j = i + 1; j < std::size(design); ++j) {
            const ControlDesign &a = design[i], &b = design[j];
            const bool siblings = (a.parent == nullptr && b.parent == nullptr) ||
                                  (a.parent && b.parent && std::strcmp(a.parent, b.parent) == 0);
            if (!siblings || neverShown.count(a.name) || neverShown.count(b.name))
                continue;
            EXPECT_FALSE(find(a.name)->geometry().intersects(find(b.name)->geometry()))
                << a.name << " and " << b.name << " cover each other";
        }
    }
    // Once round the focus chain from the first control, the design's
    // controls that Tab reaches (a control's inner parts count as it).
    const std::vector<std::string> chain = designedTabChain(design);
    ASSERT_FALSE(chain.empty());
    const auto owner = [&](QWidget *w) -> std::string {
        for (; w && w != &form; w = w->parentWidget())
            for (const ControlDesign &row : design)
                if (w->objectName() == QString::fromUtf8(row.name))
                    return row.name;
        return {};
    };
    QWidget *first = find(chain.front().c_str());
    if (first->focusProxy())
        first = first->focusProxy();
    std::vector<std::string> round;
    QWidget *w = first;
    do {
        const std::string name = owner(w);
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && !name.empty() &&
            (round.empty() || round.back() != name))
            round.push_back(name);
        w = w->nextInFocusChain();
    } while (w != first && round.size() < 100);
    EXPECT_EQ(round, chain);
}

} // namespace quorin::test
