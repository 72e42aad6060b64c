// "Export Primer Sets (TSV)...": the TSV of zelnor-cli --format tsv for the window's
// record. The window's own run leaves out the structure check and the template Tms (the
// report does not show them); the export runs the design again with them, which gives
// the same sets (the check adds figures, it changes no set), and writes the conditions
// comment line as the command line does. Header-only: the window's library links neither
// the whole design nor the formats; the program and its tests do.
#pragma once

#include "design/zelnor.h"
#include "formats/design_writers.h"

#include <string>
#include <string_view>

namespace zelnor::app {

inline std::string primerSetsTsv(std::string_view source, const ParameterTexts& texts,
                                 const std::string& name) {
    DesignOptions options;
    options.checkStructure = true;
    DesignScratch scratch;
    formats::DesignedRecord record;
    record.name = name;
    record.design = runDesign(source, checkRequest(texts, options), scratch);
    formats::RunConditions conditions;
    if (record.design.status != DesignStatus::Refused) {
        conditions.monovalentMilliMolar = record.design.conditions.monovalentMilliMolar;
        conditions.innerPrimerNanoMolar = record.design.conditions.innerPrimerNanoMolar;
        conditions.outerPrimerNanoMolar = record.design.conditions.outerPrimerNanoMolar;
    }
    const auto writer =
        formats::makeWriter(formats::OutputFormat::Tsv, formats::InputKind::Fasta, conditions);
    return writer->header() + writer->record(record);
}

} // namespace zelnor::app
