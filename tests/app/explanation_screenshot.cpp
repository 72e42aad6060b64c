// Renders the documentation's screenshot of "Explain This Result...": the dialog for the
// bundled example with a product size window of at most 100 bases, as the offscreen
// platform draws it.
//   app_explanation_screenshot SEQUENCE_FILE OUT.png
#include "app/design_run.h"
#include "app/explanation_dialog.h"
#include "app/explanation_rows.h"
#include "app/snp_form.h"
#include "design/pipeline/pipeline.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <cstdio>

namespace {

class NoDialogs final : public zelnor::app::RunDialogs {
public:
    bool confirm(QWidget&) override { return false; }
    void warn(QWidget&, const QString&) override {}
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: app_explanation_screenshot SEQUENCE_FILE OUT.png\n");
        return 64;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 66;
    }
    const QByteArray source = file.readAll();
    zelnor::ParameterTexts texts;
    texts.maxfragsize = "100";
    QFont font("Arial", 9);
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
    NoDialogs dialogs;
    zelnor::app::SNPform window(
        dialogs, [](std::string_view s, const zelnor::ParameterTexts& t) { return zelnor::runDesign(s, t); },
        [](const zelnor::Design& design) { return zelnor::outcomeOf(design); });
    zelnor::app::ExplanationDialog dialog(
        zelnor::app::explainForWindow(
            std::string_view(source.constData(), static_cast<std::size_t>(source.size())), texts),
        window);
    dialog.show();
    QApplication::processEvents();
    if (!dialog.grab().save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 74;
    }
    return 0;
}
