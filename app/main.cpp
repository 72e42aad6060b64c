// zelnor: the desktop window. Closing the window ends the program.
#include "app/app_icon.h"
#include "app/design_run.h"
#include "app/explanation_dialog.h"
#include "app/explanation_rows.h"
#include "app/main_window.h"
#include "app/primer_sets_tsv.h"
#include "design/zelnor.h"
#include "formats/design_writers.h"

#include <QApplication>
#include <memory>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("zelnor");
    QApplication::setApplicationVersion(ZELNOR_VERSION);
    // Lets Wayland and the desktop match the window to zelnor.desktop and its icon.
    QGuiApplication::setDesktopFileName("zelnor");

    QApplication::setWindowIcon(zelnor::app::applicationIcon());

    zelnor::app::MessageBoxDialogs dialogs;
    // The inputs of the kept result, for "Explain This Result...".
    const auto runs = std::make_shared<zelnor::app::RunMemory>();
    const std::unique_ptr<zelnor::app::SNPform> mainWindow = zelnor::app::makeMainWindow(
        dialogs,
        runs->remembering([](std::string_view source, const zelnor::ParameterTexts& texts) {
            // One run of the window: its texts checked once, in a scratch of its own.
            zelnor::DesignScratch scratch;
            return zelnor::runDesign(source, zelnor::checkRequest(texts), scratch);
        }),
        [](const zelnor::Design& design) { return zelnor::app::outcomeOf(design); });
    zelnor::app::SNPform& window = *mainWindow;
    // The TSV of the batch command line (zelnor-cli --format tsv) for the window's record,
    // from the inputs of the result the window keeps.
    window.setPrimerSetsTable(
        [runs, &window](const zelnor::Design& design, const std::string& name) {
            if (const zelnor::app::RunMemory::Run* run = runs->keptRun(window);
                run != nullptr && run->design == design) {
                return zelnor::app::primerSetsTsv(run->source, run->texts, name);
            }
            const auto writer = zelnor::formats::makeWriter(zelnor::formats::OutputFormat::Tsv);
            zelnor::formats::DesignedRecord record;
            record.name = name;
            record.design = design;
            return writer->header() + writer->record(record);
        });
    window.addResultsMenuSection(
        zelnor::app::explanationSection(runs, &zelnor::app::explainForWindow));
    window.show();
    return application.exec();
}
