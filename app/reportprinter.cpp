/*
 * Asks for a destination and a number of copies in two dialogs, then copies the report's file
 * there once per copy. The dialogs' answers come back partly through globals, so the order of the
 * steps matters: foTipoImpr is set before MostraTipoImpr(), and ConfGeral.QtdCopias is read after
 * the copies dialog.
 */
#include "reportprinter.h"

#include "app/core/copiaspool.h"
#include "dialogs/ufoqtdcopias.h"
#include "dialogs/ufotipoimpr.h"
#include "shared/confgeral.h"
#include "shared/confimpressao.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace quorin {

void ReportPrinter::print(QWidget *parent, const std::string &path) {
    (void)parent;
    // The dialogs as the program creates them, for this printing alone.
    auto tipoImpr = std::make_unique<TfoTipoImpr>();
    TfoTipoImpr *const previousTipoImpr = foTipoImpr;
    foTipoImpr = tipoImpr.get();
    // Declared after tipoImpr, so destroyed before it: on every way out, exceptions too, the
    // global is put back before the dialog is freed.
    struct Restore {
        TfoTipoImpr *previous;
        ~Restore() { foTipoImpr = previous; }
    } restore{previousTipoImpr};

    tipoImpr->GroupBox1->setVisible(false);
    tipoImpr->GroupBox2->setVisible(false);
    tipoImpr->GroupBox3->setVisible(false);
    ConfGeral.PortaImpressora = "LPT1";
    MostraTipoImpr();
    if (!tipoImpr->ClosedWithOk() || tipoImpr->ComboBox1->Text() == Visualizar)
        return;
    std::string device = tipoImpr->ComboBox2->Text();
    if (device.empty())
        device = "LPT1";
    ConfGeral.PortaImpressora = device;

    TfoQtdCopias copies;
    if (copies.exec() != TfoQtdCopias::mrOk)
        return;
    // Keeps the loop within 1 to 99: 0 gives one copy, 120 gives 99.
    const int count = std::clamp(ConfGeral.QtdCopias, 1, 99);
    const std::string name = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    for (int i = 0; i < count; ++i)
        copySpoolFile(device, name, path);
}

} // namespace quorin
