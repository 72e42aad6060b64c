// Source sequence scan: checks every character of the pasted text and finds the one SNP.
#pragma once

#include "design/core/records.h"
#include "design/core/stage_result.h"

#include <string_view>

namespace zelnor {

// Bases (acgtACGT) and the six two-base ambiguity codes (mrwsyk, either case) are
// sequence letters; digits, space, CR, LF and TAB are skipped; anything else is
// invalid. Stops at the first fault in text order with messages::invalidInputSequence
// or messages::moreThanOneSnp; a valid text without a code gives messages::addOneSnp.
// One pass, linear in the text; no limit on the number of letters.
StageResult<SequenceScan> SourceSequenceScan(std::string_view source);

// The scan's classes of characters, for readers that prepare a text for it.
bool isBaseLetter(char c);        // a c g t, either case
bool isAmbiguityCode(char c);     // m r w s y k, either case
bool isSkippedCharacter(char c);  // digits, space, CR, LF, TAB

} // namespace zelnor
