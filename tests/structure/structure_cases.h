// Inputs for the structure tests: random and designed-looking primer pairs, known
// structures, the primers of real designs, and primers on template sites.
#pragma once

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace zelnor::test {

std::string upper(std::string text);
std::string reverseComplement(const std::string& text);
// Bases with the given GC fraction, straight from the generator's output.
std::string randomBases(std::mt19937& generator, int length, double gc = 0.5);

// Random 18-30-mers, designed-looking pairs (balanced GC, 3' ends that pair over 3 to 8
// bases), partly self-complementary primers with themselves, and every pair of the
// primers of three real designs; upper case.
std::vector<std::pair<std::string, std::string>> dimerCases();

// Random 18-30-mers, stem-loops in random flanks and the primers of real designs.
std::vector<std::string> hairpinCases();

// Primers with their template sites (the primer's own sense) carrying 0 to 3
// substitutions: half at the third base from the 3' end (the deliberate mismatch), some at
// the 3' end (the allele), some elsewhere; random primers and those of real designs.
std::vector<std::pair<std::string, std::string>> templateSiteCases();

} // namespace zelnor::test
