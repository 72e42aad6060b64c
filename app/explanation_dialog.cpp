/*
 * Remembers the inputs of the last completed design run and shows, on request, why that run gave
 * its result. RunMemory wraps the design function so that each run that is not refused is
 * recorded; the menu entry works only while that record matches the result the window keeps.
 * Choosing the entry computes the explanation from the recorded texts, not from what the boxes now
 * hold, and opens a dialog whose Apply buttons edit the window's boxes.
 */
#include "app/explanation_dialog.h"

#include <QAction>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstddef>
#include <utility>

namespace zelnor::app {

// The returned function shares ownership of the slot, so it may outlive this object, and copies of
// a RunMemory see the same run.
DesignFunction RunMemory::remembering(DesignFunction design) {
    return [last = last_, design = std::move(design)](std::string_view source,
                                                      const ParameterTexts& texts) {
        Design result = design(source, texts);
        // A refused run, or one that throws, leaves the earlier record in place, just as the
        // window then keeps its earlier result. The source is copied into a string because the
        // view need not stay valid after the call.
        if (result.status != DesignStatus::Refused) {
            *last = Run{std::string(source), texts, result};
        }
        return result;
    };
}

const RunMemory::Run* RunMemory::keptRun(const SNPform& window) const {
    const std::optional<Design>& kept = window.keptResults();
    // The tests run in this order so that neither optional is read while empty. Designs are
    // compared by value: if a run is recorded but rendering its outcome then throws, the window
    // still holds the older result, the two differ and no run is returned.
    if (!kept || !*last_ || (*last_)->design != *kept) {
        return nullptr;
    }
    // Points into the shared slot, which the next recorded run overwrites, so callers should use
    // it at once and not store it.
    return &**last_;
}

ExplanationDialog::ExplanationDialog(const ExplanationRows& rows, SNPform& window)
    : QDialog(&window) {
    setObjectName("explanation");
    setWindowTitle("Explain This Result");
    auto* layout = new QVBoxLayout(this);

    auto* table = new QTableWidget(static_cast<int>(rows.funnel.size()), 2, this);
    table->setObjectName("funnel");
    table->setHorizontalHeaderLabels({"Filter", "Count"});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    // Limits the bold face to one row: counts of 120, 8, 0, 0 mark only the third.
    bool emptySeen = false;
    for (std::size_t k = 0; k < rows.funnel.size(); ++k) {
        const int row = static_cast<int>(k);
        auto* caption = new QTableWidgetItem(rows.funnel[k].caption);
        auto* count = new QTableWidgetItem(QString::number(rows.funnel[k].count));
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The first filter that leaves nothing stands out.
        if (!emptySeen && rows.funnel[k].count == 0) {
            emptySeen = true;
            QFont bold = table->font();
            bold.setBold(true);
            caption->setFont(bold);
            count->setFont(bold);
        }
        table->setItem(row, 0, caption);
        table->setItem(row, 1, count);
    }
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->resizeColumnToContents(1);
    // Tall enough for every stage.
    table->setMinimumHeight(table->horizontalHeader()->sizeHint().height() +
                            table->verticalHeader()->defaultSectionSize() * table->rowCount() +
                            2 * table->frameWidth());
    layout->addWidget(table);

    if (!rows.firstEmpty.isEmpty()) {
        auto* label = new QLabel("First empty filter: " + rows.firstEmpty, this);
        label->setObjectName("firstEmpty");
        layout->addWidget(label);
    }
    auto* suggestions = new QGridLayout;
    for (std::size_t k = 0; k < rows.suggestions.size(); ++k) {
        // The reference is good only during construction, as the caller may pass temporary rows.
        // The click handler below therefore copies the changes.
        const ExplanationRows::Suggestion& suggestion = rows.suggestions[k];
        const int row = static_cast<int>(k);
        auto* line = new QLabel(suggestion.line, this);
        line->setObjectName("suggestion" + QString::number(k));
        suggestions->addWidget(line, row, 0);
        auto* apply = new QPushButton(applyText, this);
        apply->setObjectName("apply" + QString::number(k));
        // Only the box texts change; the run is the user's to start.
        connect(apply, &QPushButton::clicked, this, [&window, changes = suggestion.changes] {
            for (const ExplanationRows::Change& change : changes) {
                // The box is looked up by object name at each click; a name that matches no line
                // edit is skipped and the remaining changes still apply.
                if (auto* box = window.findChild<QLineEdit*>(change.box)) {
                    box->setText(change.text);
                }
            }
        });
        suggestions->addWidget(apply, row, 1);
    }
    // The text column takes the spare width, which keeps the Apply buttons lined up at the right
    // edge.
    suggestions->setColumnStretch(0, 1);
    layout->addLayout(suggestions);
    if (!rows.note.isEmpty()) {
        auto* note = new QLabel(rows.note, this);
        note->setObjectName("note");
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    auto* close = new QPushButton("Close", this);
    close->setObjectName("close");
    // Accepting also deletes the dialog when the caller has set WA_DeleteOnClose.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(560, sizeHint().height());
}

// The section holds its own share of the memory, and each click handler copies both captures, so
// they remain usable after the menu is gone.
ResultsMenuSection explanationSection(std::shared_ptr<const RunMemory> memory,
                                      ExplainFunction explain) {
    return [memory = std::move(memory), explain = std::move(explain)](QMenu& menu, SNPform& window,
                                                                      std::size_t) {
        QAction* entry = menu.addAction(explainEntryText);
        entry->setEnabled(memory->keptRun(window) != nullptr);
        QObject::connect(entry, &QAction::triggered, &window, [memory, explain, &window] {
            // Checked again because the kept result can change between building the menu and the
            // click; the entry then does nothing.
            const RunMemory::Run* run = memory->keptRun(window);
            if (run == nullptr) {
                return;
            }
            // The explanation is computed here, before the dialog appears, so a slow one delays
            // its opening.
            auto* dialog = new ExplanationDialog(explain(run->source, run->texts), window);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            // show returns at once and leaves the main window usable, so the user can apply a
            // change and start a new run with the dialog still open.
            dialog->show();
        });
    };
}

} // namespace zelnor::app
