// The reference for the program's start: a bare Qt program that shows, at
// once, a dialog of the print options dialog's size with the same controls
// in the same font (the design's family, which Linux lacks and fontconfig
// replaces, at its pixel size): a label, the destination list, OK, and the
// three option groups with their radio buttons, the lines label and the
// lines edit holding the lines per page, hidden as the job hides them; filled
// with the same destinations, captioned like it. Nothing else: no forms, no
// data module, no printer object, no files read. (The dialog's two controls
// that are never shown, a list box and a second list, are left out.)
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QString::fromUtf8("Tipo de Impressão"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(10);
    dialog.setFont(font);
    auto *label = new QLabel(QStringLiteral("Impressora"), &dialog);
    label->setGeometry(10, 158, 51, 13);
    auto *list = new QComboBox(&dialog);
    list->setGeometry(78, 154, 200, 21);
    for (int i = 1; i < argc; ++i)
        list->addItem(QString::fromLocal8Bit(argv[i]));
    list->addItem(QStringLiteral("VISUALIZAR"));
    list->setCurrentIndex(list->count() - 1);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setGeometry(217, 118, 61, 20);
    const char *groups[3][2] = {
        {"Compactada", "Normal"}, {"Grafico", "Texto"}, {"Retrato", "Paisagem"}};
    for (const auto &captions : groups) {
        auto *group = new QGroupBox(&dialog);
        new QRadioButton(QString::fromUtf8(captions[0]), group);
        new QRadioButton(QString::fromUtf8(captions[1]), group);
        if (&captions == &groups[1]) { // the mode's group holds the lines per page
            new QLabel(QStringLiteral("Linhas por pagina"), group);
            new QLineEdit(QStringLiteral("066"), group);
        }
        group->hide();
    }
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.resize(375, 266);
    dialog.move(219, 163);
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
}
