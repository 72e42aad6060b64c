// SantaLucia & Hicks 2004 nearest-neighbour parameters for DNA secondary structure
// (Annu Rev Biophys Biomol Struct 33:415-440, and the papers its tables collect),
// 1 M NaCl. Enthalpies in cal/mol, entropies in cal/(K mol); inf marks a
// combination the model does not allow. Written by scripts/make-structure-tables.py
// from the tables of Debian's primer3 package; bases are indexed a 0, c 1, g 2, t 3.
#include "design/structure/nearest_neighbour_tables.h"

namespace zelnor::nn {

// Watson-Crick stacks [5' top][3' top][3' bottom][5' bottom]: 5'-ab-3'/3'-cd-5'.
// From stack.dh / stack.ds.
const Step stack[4][4][4][4] = {
    {
        {{{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {-7900, -22.2}}}, // 5'AA3'/3'cd5', c and d a..t
        {{{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {-8400, -22.4}, {inf, inf}}}, // 5'AC3'/3'cd5', c and d a..t
        {{{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {-7800, -21}, {inf, inf}, {inf, inf}}}, // 5'AG3'/3'cd5', c and d a..t
        {{{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{-7200, -20.4}, {inf, inf}, {inf, inf}, {inf, inf}}}, // 5'AT3'/3'cd5', c and d a..t
    },
    {
        {{{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {-8500, -22.7}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}}}, // 5'CA3'/3'cd5', c and d a..t
        {{{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {-8000, -19.9}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}}}, // 5'CC3'/3'cd5', c and d a..t
        {{{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {-10600, -27.2}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}}}, // 5'CG3'/3'cd5', c and d a..t
        {{{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{-7800, -21}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}}}, // 5'CT3'/3'cd5', c and d a..t
    },
    {
        {{{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {-8200, -22.2}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}}}, // 5'GA3'/3'cd5', c and d a..t
        {{{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {-9800, -24.4}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}}}, // 5'GC3'/3'cd5', c and d a..t
        {{{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {-8000, -19.9}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}}}, // 5'GG3'/3'cd5', c and d a..t
        {{{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{-8400, -22.4}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}}}, // 5'GT3'/3'cd5', c and d a..t
    },
    {
        {{{inf, inf}, {inf, inf}, {inf, inf}, {-7200, -21.3}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}}}, // 5'TA3'/3'cd5', c and d a..t
        {{{inf, inf}, {inf, inf}, {-8200, -22.2}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}}}, // 5'TC3'/3'cd5', c and d a..t
        {{{inf, inf}, {-8500, -22.7}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}}}, // 5'TG3'/3'cd5', c and d a..t
        {{{-7900, -22.2}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {inf, inf}}}, // 5'TT3'/3'cd5', c and d a..t
    },
};

// Stacks with one internal mismatch (Allawi & SantaLucia; Peyret 1999), same keys.
// From stackmm.dh / stackmm.ds.
const Step mismatchStack[4][4][4][4] = {
    {
        {{{inf, inf}, {inf, inf}, {inf, inf}, {4700, 12.9}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {7600, 20.2}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {3000, 7.4}},
         {{1200, 1.7}, {2300, 4.6}, {-600, -2.3}, {inf, inf}}}, // 5'AA3'/3'cd5', c and d a..t
        {{{inf, inf}, {inf, inf}, {-2900, -9.8}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {-700, -3.8}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {500, 3.2}, {inf, inf}},
         {{5300, 14.6}, {-10, -4.4}, {inf, inf}, {700, 0.2}}}, // 5'AC3'/3'cd5', c and d a..t
        {{{inf, inf}, {-900, -4.2}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {600, -0.6}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {-4000, -13.2}, {inf, inf}, {inf, inf}},
         {{-700, -2.3}, {inf, inf}, {-3100, -9.5}, {1000, 0.9}}}, // 5'AG3'/3'cd5', c and d a..t
        {{{1200, 1.7}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{5300, 14.6}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{-700, -2.3}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {-1200, -6.2}, {-2500, -8.3}, {-2700, -10.8}}}, // 5'AT3'/3'cd5', c and d a..t
    },
    {
        {{{inf, inf}, {inf, inf}, {inf, inf}, {3400, 8}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {6100, 16.4}},
         {{-900, -4.2}, {1900, 3.7}, {-700, -2.3}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {1000, 0.7}}}, // 5'CA3'/3'cd5', c and d a..t
        {{{inf, inf}, {inf, inf}, {5200, 14.2}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {3600, 8.9}, {inf, inf}},
         {{600, -0.6}, {-1500, -7.2}, {inf, inf}, {-800, -4.5}},
         {{inf, inf}, {inf, inf}, {5200, 13.5}, {inf, inf}}}, // 5'CC3'/3'cd5', c and d a..t
        {{{inf, inf}, {1900, 3.7}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {-1500, -7.2}, {inf, inf}, {inf, inf}},
         {{-4000, -13.2}, {inf, inf}, {-4900, -15.3}, {-4100, -11.7}},
         {{inf, inf}, {-1500, -6.1}, {inf, inf}, {inf, inf}}}, // 5'CG3'/3'cd5', c and d a..t
        {{{2300, 4.6}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{-10, -4.4}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {-1500, -6.1}, {-2800, -8}, {-5000, -15.8}},
         {{-1200, -6.2}, {inf, inf}, {inf, inf}, {inf, inf}}}, // 5'CT3'/3'cd5', c and d a..t
    },
    {
        {{{inf, inf}, {inf, inf}, {inf, inf}, {700, 0.7}},
         {{-2900, -9.8}, {5200, 14.2}, {-600, -1}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {1600, 3.6}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {-1300, -5.3}}}, // 5'GA3'/3'cd5', c and d a..t
        {{{inf, inf}, {inf, inf}, {-600, -1}, {inf, inf}},
         {{-700, -3.8}, {3600, 8.9}, {inf, inf}, {2300, 5.4}},
         {{inf, inf}, {inf, inf}, {-6000, -15.8}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {-4400, -12.3}, {inf, inf}}}, // 5'GC3'/3'cd5', c and d a..t
        {{{inf, inf}, {-700, -2.3}, {inf, inf}, {inf, inf}},
         {{500, 3.2}, {inf, inf}, {-6000, -15.8}, {3300, 10.4}},
         {{inf, inf}, {-4900, -15.3}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {-2800, -8}, {inf, inf}, {5800, 16.3}}}, // 5'GG3'/3'cd5', c and d a..t
        {{{-600, -2.3}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {5200, 13.5}, {-4400, -12.3}, {-2200, -8.4}},
         {{-3100, -9.5}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{-2500, -8.3}, {inf, inf}, {4100, 9.5}, {inf, inf}}}, // 5'GT3'/3'cd5', c and d a..t
    },
    {
        {{{inf, 12.9}, {3400, 8}, {700, 0.7}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {1200, 0.7}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {-100, -1.7}},
         {{inf, inf}, {inf, inf}, {inf, inf}, {200, -1.5}}}, // 5'TA3'/3'cd5', c and d a..t
        {{{7600, 20.2}, {6100, 16.4}, {inf, inf}, {1200, 0.7}},
         {{inf, inf}, {inf, inf}, {2300, 5.4}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {3300, 10.4}, {inf, inf}},
         {{inf, inf}, {inf, inf}, {-2200, -8.4}, {inf, inf}}}, // 5'TC3'/3'cd5', c and d a..t
        {{{3000, 7.4}, {inf, inf}, {1600, 3.6}, {-100, -1.7}},
         {{inf, inf}, {-800, -4.5}, {inf, inf}, {inf, inf}},
         {{inf, inf}, {-4100, -11.7}, {inf, inf}, {-1400, -6.2}},
         {{inf, inf}, {-5000, -15.8}, {inf, inf}, {inf, inf}}}, // 5'TG3'/3'cd5', c and d a..t
        {{{inf, inf}, {1000, 0.7}, {-1300, -5.3}, {200, -1.5}},
         {{700, 0.2}, {inf, inf}, {inf, inf}, {inf, inf}},
         {{1000, 0.9}, {inf, inf}, {5800, 16.3}, {inf, inf}},
         {{-2700, -10.8}, {inf, inf}, {inf, inf}, {inf, inf}}}, // 5'TT3'/3'cd5', c and d a..t
    },
};

// Terminal mismatches at a helix end and in hairpin loops, same keys (pair ab/cd: a.c paired).
// From tstack2.dh / tstack2.ds.
const Step terminalMismatch[4][4][4][4] = {
    {
        {{{0, inf}, {0, inf}, {0, inf}, {-2500, -6.3}},
         {{0, inf}, {0, inf}, {0, inf}, {-2700, -7}},
         {{0, inf}, {0, inf}, {0, inf}, {-2400, -5.8}},
         {{-3100, -7.8}, {-1600, -4}, {-1900, -4.4}, {-5000, -13.5}}}, // 5'AA3'/3'cd5', c and d
                                                                       // a..t
        {{{0, inf}, {0, inf}, {-8000, -22.5}, {0, inf}},
         {{0, inf}, {0, inf}, {-3200, -7.1}, {0, inf}},
         {{0, inf}, {0, inf}, {-4600, -11.4}, {0, inf}},
         {{-1800, -3.8}, {-100, -0.5}, {-6000, -16.1}, {-900, -1.7}}}, // 5'AC3'/3'cd5', c and d
                                                                       // a..t
        {{{0, inf}, {-4300, -10.7}, {0, inf}, {0, inf}},
         {{0, inf}, {-2700, -6}, {0, inf}, {0, inf}},
         {{0, inf}, {-6000, -15.5}, {0, inf}, {0, inf}},
         {{-2500, -5.9}, {-6000, -16.1}, {-1100, -2.1}, {-3200, -8.7}}}, // 5'AG3'/3'cd5', c and d
                                                                         // a..t
        {{{-3100, -7.8}, {0, inf}, {0, inf}, {0, inf}},
         {{-1800, -3.8}, {0, inf}, {0, inf}, {0, inf}},
         {{-2500, -5.9}, {0, inf}, {0, inf}, {0, inf}},
         {{-5000, -13.6}, {-2300, -6.3}, {-3500, -9.4}, {-2400, -6.5}}}, // 5'AT3'/3'cd5', c and d
                                                                         // a..t
    },
    {
        {{{0, inf}, {0, inf}, {0, inf}, {-2300, -5.9}},
         {{0, inf}, {0, inf}, {0, inf}, {-700, -1.3}},
         {{-4300, -10.7}, {-2600, -5.9}, {-3900, -9.6}, {-6000, -16.1}},
         {{0, inf}, {0, inf}, {0, inf}, {-700, -1.2}}}, // 5'CA3'/3'cd5', c and d a..t
        {{{0, inf}, {0, inf}, {-5000, -13.8}, {0, inf}},
         {{0, inf}, {0, inf}, {-3900, -10.6}, {0, inf}},
         {{-2700, -6}, {-2100, -5.1}, {-7000, -19.3}, {-3200, -8}},
         {{0, inf}, {0, inf}, {-3000, -7.8}, {0, inf}}}, // 5'CC3'/3'cd5', c and d a..t
        {{{0, inf}, {-2600, -5.9}, {0, inf}, {0, inf}},
         {{0, inf}, {-2100, -5.1}, {0, inf}, {0, inf}},
         {{-6000, -15.5}, {-7000, -19.3}, {-3800, -9.5}, {-3800, -9}},
         {{0, inf}, {-3900, -10.6}, {0, inf}, {0, inf}}}, // 5'CG3'/3'cd5', c and d a..t
        {{{-1600, -4}, {0, inf}, {0, inf}, {0, inf}},
         {{-100, -0.5}, {0, inf}, {0, inf}, {0, inf}},
         {{-6000, -16.1}, {-3900, -10.6}, {-6600, -18.7}, {-6100, -16.9}},
         {{-2300, -6.3}, {0, inf}, {0, inf}, {0, inf}}}, // 5'CT3'/3'cd5', c and d a..t
    },
    {
        {{{0, inf}, {0, inf}, {0, inf}, {-2000, -4.7}},
         {{-8000, -22.5}, {-5000, -13.8}, {-4300, -11.1}, {-6000, -16.1}},
         {{0, inf}, {0, inf}, {0, inf}, {-1100, -2.7}},
         {{0, inf}, {0, inf}, {0, inf}, {-3600, -9.8}}}, // 5'GA3'/3'cd5', c and d a..t
        {{{0, inf}, {0, inf}, {-4300, -11.1}, {0, inf}},
         {{-3200, -7.1}, {-3900, -10.6}, {-7000, -19.3}, {-4900, -13.5}},
         {{0, inf}, {0, inf}, {-700, -19.2}, {0, inf}},
         {{0, inf}, {0, inf}, {-5900, -16.1}, {0, inf}}}, // 5'GC3'/3'cd5', c and d a..t
        {{{0, inf}, {-3900, -9.6}, {0, inf}, {0, inf}},
         {{-4600, -11.4}, {-7000, -19.3}, {-700, -19.2}, {-5700, -15.9}},
         {{0, inf}, {-3800, -9.5}, {0, inf}, {0, inf}},
         {{0, inf}, {-6600, -18.7}, {0, inf}, {0, inf}}}, // 5'GG3'/3'cd5', c and d a..t
        {{{-1900, -4.4}, {0, inf}, {0, inf}, {0, inf}},
         {{-6000, -16.1}, {-3000, -7.8}, {-5900, -16.1}, {-7400, -21.2}},
         {{-1100, -2.1}, {0, inf}, {0, inf}, {0, inf}},
         {{-3500, -9.4}, {0, inf}, {0, inf}, {0, inf}}}, // 5'GT3'/3'cd5', c and d a..t
    },
    {
        {{{-2500, -6.3}, {-2300, -5.9}, {-2000, -4.7}, {-5000, -14.2}},
         {{0, inf}, {0, inf}, {0, inf}, {-2500, -6.3}},
         {{0, inf}, {0, inf}, {0, inf}, {-3900, -10.5}},
         {{0, inf}, {0, inf}, {0, inf}, {-3200, -8.9}}}, // 5'TA3'/3'cd5', c and d a..t
        {{{-2700, -7}, {-700, -1.3}, {-6000, -16.1}, {-2500, -6.3}},
         {{0, inf}, {0, inf}, {-4900, -13.5}, {0, inf}},
         {{0, inf}, {0, inf}, {-5700, -15.9}, {0, inf}},
         {{0, inf}, {0, inf}, {-7400, -21.2}, {0, inf}}}, // 5'TC3'/3'cd5', c and d a..t
        {{{-2400, -5.8}, {-6000, -16.1}, {-1100, -2.7}, {-3900, -10.5}},
         {{0, inf}, {-3200, -8}, {0, inf}, {0, inf}},
         {{0, inf}, {-3800, -9}, {0, inf}, {0, inf}},
         {{0, inf}, {-6100, -16.9}, {0, inf}, {0, inf}}}, // 5'TG3'/3'cd5', c and d a..t
        {{{-5000, -13.5}, {-700, -1.2}, {-3600, -9.8}, {-3200, -8.9}},
         {{-900, -1.7}, {0, inf}, {0, inf}, {0, inf}},
         {{-3200, -8.7}, {0, inf}, {0, inf}, {0, inf}},
         {{-2400, -6.5}, {0, inf}, {0, inf}, {0, inf}}}, // 5'TT3'/3'cd5', c and d a..t
    },
};

// Terminal mismatches next to an internal loop, same keys; a Watson-Crick 'mismatch' is not
// allowed. From tstack.dh / tstack_tm_inf.ds.
const Step internalLoopMismatch[4][4][4][4] = {
    {
        {{{0, inf}, {0, inf}, {0, inf}, {-2500, -6.3}},
         {{0, inf}, {0, inf}, {0, inf}, {-2700, -7}},
         {{0, inf}, {0, inf}, {0, inf}, {-2400, -5.8}},
         {{-3100, -7.8}, {-1600, -4}, {-1900, -4.4}, {0, inf}}}, // 5'AA3'/3'cd5', c and d a..t
        {{{0, inf}, {0, inf}, {-8000, -22.5}, {0, inf}},
         {{0, inf}, {0, inf}, {-3200, -7.1}, {0, inf}},
         {{0, inf}, {0, inf}, {-4600, -11.4}, {0, inf}},
         {{-1800, -3.8}, {-100, -0.5}, {0, inf}, {-900, -1.7}}}, // 5'AC3'/3'cd5', c and d a..t
        {{{0, inf}, {-4300, -10.7}, {0, inf}, {0, inf}},
         {{0, inf}, {-2700, -6}, {0, inf}, {0, inf}},
         {{0, inf}, {-6000, -15.5}, {0, inf}, {0, inf}},
         {{-2500, -5.9}, {0, inf}, {-1100, -2.1}, {-3200, -8.7}}}, // 5'AG3'/3'cd5', c and d a..t
        {{{-3100, -7.8}, {0, inf}, {0, inf}, {0, inf}},
         {{-1800, -3.8}, {0, inf}, {0, inf}, {0, inf}},
         {{-2500, -5.9}, {0, inf}, {0, inf}, {0, inf}},
         {{0, inf}, {-2300, -6.3}, {-3500, -9.4}, {-2400, -6.5}}}, // 5'AT3'/3'cd5', c and d a..t
    },
    {
        {{{0, inf}, {0, inf}, {0, inf}, {-2300, -5.9}},
         {{0, inf}, {0, inf}, {0, inf}, {-700, -1.3}},
         {{-4300, -10.7}, {-2600, -5.9}, {-3900, -9.6}, {0, inf}},
         {{0, inf}, {0, inf}, {0, inf}, {-700, -1.2}}}, // 5'CA3'/3'cd5', c and d a..t
        {{{0, inf}, {0, inf}, {-5000, -13.8}, {0, inf}},
         {{0, inf}, {0, inf}, {-3900, -10.6}, {0, inf}},
         {{-2700, -6}, {-2100, -5.1}, {0, inf}, {-3200, -8}},
         {{0, inf}, {0, inf}, {-3000, -7.8}, {0, inf}}}, // 5'CC3'/3'cd5', c and d a..t
        {{{0, inf}, {-2600, -5.9}, {0, inf}, {0, inf}},
         {{0, inf}, {-2100, -5.1}, {0, inf}, {0, inf}},
         {{-6000, -15.5}, {0, inf}, {-3800, -9.5}, {-3800, -9}},
         {{0, inf}, {-3900, -10.6}, {0, inf}, {0, inf}}}, // 5'CG3'/3'cd5', c and d a..t
        {{{-1600, -4}, {0, inf}, {0, inf}, {0, inf}},
         {{-100, -0.5}, {0, inf}, {0, inf}, {0, inf}},
         {{0, inf}, {-3900, -10.6}, {-6600, -18.7}, {-6100, -16.9}},
         {{-2300, -6.3}, {0, inf}, {0, inf}, {0, inf}}}, // 5'CT3'/3'cd5', c and d a..t
    },
    {
        {{{0, inf}, {0, inf}, {0, inf}, {-2000, -4.7}},
         {{-8000, -22.5}, {-5000, -13.8}, {-4300, -11.1}, {0, inf}},
         {{0, inf}, {0, inf}, {0, inf}, {-1100, -2.7}},
         {{0, inf}, {0, inf}, {0, inf}, {-3600, -9.8}}}, // 5'GA3'/3'cd5', c and d a..t
        {{{0, inf}, {0, inf}, {-4300, -11.1}, {0, inf}},
         {{-3200, -7.1}, {-3900, -10.6}, {0, inf}, {-4900, -13.5}},
         {{0, inf}, {0, inf}, {-700, -19.2}, {0, inf}},
         {{0, inf}, {0, inf}, {-5900, -16.1}, {0, inf}}}, // 5'GC3'/3'cd5', c and d a..t
        {{{0, inf}, {-3900, -9.6}, {0, inf}, {0, inf}},
         {{-4600, -11.4}, {0, inf}, {-700, -19.2}, {-5700, -15.9}},
         {{0, inf}, {-3800, -9.5}, {0, inf}, {0, inf}},
         {{0, inf}, {-6600, -18.7}, {0, inf}, {0, inf}}}, // 5'GG3'/3'cd5', c and d a..t
        {{{-1900, -4.4}, {0, inf}, {0, inf}, {0, inf}},
         {{0, inf}, {-3000, -7.8}, {-5900, -16.1}, {-7400, -21.2}},
         {{-1100, -2.1}, {0, inf}, {0, inf}, {0, inf}},
         {{-3500, -9.4}, {0, inf}, {0, inf}, {0, inf}}}, // 5'GT3'/3'cd5', c and d a..t
    },
    {
        {{{-2500, -6.3}, {-2300, -5.9}, {-2000, -4.7}, {-7200, inf}},
         {{0, inf}, {0, inf}, {0, inf}, {-2500, -6.3}},
         {{0, inf}, {0, inf}, {0, inf}, {-3900, -10.5}},
         {{0, inf}, {0, inf}, {0, inf}, {-3200, -8.9}}}, // 5'TA3'/3'cd5', c and d a..t
        {{{-2700, -7}, {-700, -1.3}, {0, inf}, {-2500, -6.3}},
         {{0, inf}, {0, inf}, {-4900, -13.5}, {0, inf}},
         {{0, inf}, {0, inf}, {-5700, -15.9}, {0, inf}},
         {{0, inf}, {0, inf}, {-7400, -21.2}, {0, inf}}}, // 5'TC3'/3'cd5', c and d a..t
        {{{-2400, -5.8}, {0, inf}, {-1100, -2.7}, {-3900, -10.5}},
         {{0, inf}, {-3200, -8}, {0, inf}, {0, inf}},
         {{0, inf}, {-3800, -9}, {0, inf}, {0, inf}},
         {{0, inf}, {-6100, -16.9}, {0, inf}, {0, inf}}}, // 5'TG3'/3'cd5', c and d a..t
        {{{0, inf}, {-700, -1.2}, {-3600, -9.8}, {-3200, -8.9}},
         {{-900, -1.7}, {0, inf}, {0, inf}, {0, inf}},
         {{-3200, -8.7}, {0, inf}, {0, inf}, {0, inf}},
         {{-2400, -6.5}, {0, inf}, {0, inf}, {0, inf}}}, // 5'TT3'/3'cd5', c and d a..t
    },
};

// 3' dangling ends: [top base][its partner][dangling base on the top strand's 3' side]
const Step dangle3[4][4][4] = {
    {{{0, inf}, {0, inf}, {0, inf}, {0, inf}},
     {{0, inf}, {0, inf}, {0, inf}, {0, inf}},
     {{0, inf}, {0, inf}, {0, inf}, {0, inf}},
     {{-500, -1.1}, {4700, 14.2}, {-4100, -13.1}, {-3800, -12.6}}},
    {{{0, inf}, {0, inf}, {0, inf}, {0, inf}},
     {{0, inf}, {0, inf}, {0, inf}, {0, inf}},
     {{-5900, -16.5}, {-2600, -7.4}, {-3200, -10.4}, {-5200, -15}},
     {{0, inf}, {0, inf}, {0, inf}, {0, inf}}},
    {{{0, inf}, {0, inf}, {0, inf}, {0, inf}},
     {{-2100, -3.9}, {-200, -0.1}, {-3900, -11.2}, {-4400, -13.1}},
     {{0, inf}, {0, inf}, {0, inf}, {0, inf}},
     {{0, inf}, {0, inf}, {0, inf}, {0, inf}}},
    {{{-700, -0.8}, {4400, 14.9}, {-1600, -3.6}, {2900, 10.4}},
     {{0, inf}, {0, inf}, {0, inf}, {0, inf}},
     {{0, inf}, {0, inf}, {0, inf}, {0, inf}},
     {{0, inf}, {0, inf}, {0, inf}, {0, inf}}},
};
// 5' dangling ends: [top base][its partner][dangling base on the partner's 5' side]
const Step dangle5[4][4][4] = {
    {{{0, inf}, {0, inf}, {0, inf}, {0, inf}},
     {{0, inf}, {0, inf}, {0, inf}, {0, inf}},
     {{0, inf}, {0, inf}, {0, inf}, {0, inf}},
     {{-2900, -7.6}, {-4100, -13}, {-4200, -15}, {-200, -0.5}}},
    {{{0, inf}, {0, inf}, {0, inf}, {0, inf}},
     {{0, inf}, {0, inf}, {0, inf}, {0, inf}},
     {{-3700, -10}, {-4000, -11.9}, {-3900, -10.9}, {-4900, -13.8}},
     {{0, inf}, {0, inf}, {0, inf}, {0, inf}}},
    {{{0, inf}, {0, inf}, {0, inf}, {0, inf}},
     {{-6300, -17.1}, {-4400, -12.6}, {-5100, -14}, {-4000, -10.9}},
     {{0, inf}, {0, inf}, {0, inf}, {0, inf}},
     {{0, inf}, {0, inf}, {0, inf}, {0, inf}}},
    {{{200, 2.3}, {600, 3.3}, {-1100, -1.6}, {-6900, -20}},
     {{0, inf}, {0, inf}, {0, inf}, {0, inf}},
     {{0, inf}, {0, inf}, {0, inf}, {0, inf}},
     {{0, inf}, {0, inf}, {0, inf}, {0, inf}}},
};

// Loop initiation by length 1..30 (index 0 unused): {internal, bulge, hairpin},
// entropies in cal/(K mol); the enthalpies are 0 where the entropy is finite.
const LoopEntropies loopEntropies[31] = {
    {inf, inf, inf},          {inf, -12.89, inf}, // 1
    {inf, -9.35, inf},                            // 2
    {-10.31, -9.99, -11.28},                      // 3
    {-11.6, -10.31, -11.28},                      // 4
    {-12.89, -10.64, -10.64},                     // 5
    {-14.18, -11.28, -12.89},                     // 6
    {-14.83, -11.92, -13.54},                     // 7
    {-15.47, -12.57, -13.86},                     // 8
    {-15.79, -13.21, -14.5},                      // 9
    {-15.79, -13.86, -14.83},                     // 10
    {-16.26, -14.32, -15.29},                     // 11
    {-16.76, -14.5, -16.12},                      // 12
    {-17.15, -14.89, -16.5},                      // 13
    {-17.41, -15.47, -16.44},                     // 14
    {-17.74, -15.81, -16.77},                     // 15
    {-18.05, -16.12, -17.08},                     // 16
    {-18.34, -16.41, -17.38},                     // 17
    {-18.7, -16.76, -17.73},                      // 18
    {-18.96, -17.02, -17.99},                     // 19
    {-19.02, -17.08, -18.37},                     // 20
    {-19.25, -17.32, -18.61},                     // 21
    {-19.48, -17.55, -18.84},                     // 22
    {-19.7, -17.76, -19.05},                      // 23
    {-19.9, -17.97, -19.26},                      // 24
    {-20.31, -18.05, -19.66},                     // 25
    {-20.5, -18.24, -19.85},                      // 26
    {-20.68, -18.42, -20.04},                     // 27
    {-20.86, -18.6, -20.21},                      // 28
    {-21.03, -18.77, -20.38},                     // 29
    {-21.28, -19.02, -20.31},                     // 30
};

// Triloop bonus terms: closing pair and loop, 5' to 3'.
const SpecialLoop triloops[] = {
    {"agaat", -1500, 0}, {"agcat", -1500, 0}, {"aggat", -1500, 0}, {"agtat", -1500, 0},
    {"cgaag", -2000, 0}, {"cgcag", -2000, 0}, {"cggag", -2000, 0}, {"cgtag", -2000, 0},
    {"ggaac", -2000, 0}, {"ggcac", -2000, 0}, {"gggac", -2000, 0}, {"ggtac", -2000, 0},
    {"tgaaa", -1500, 0}, {"tgcaa", -1500, 0}, {"tggaa", -1500, 0}, {"tgtaa", -1500, 0},
};
const std::size_t triloopCount = sizeof(triloops) / sizeof(triloops[0]);

// Tetraloop bonus terms: closing pair and loop, 5' to 3'.
const SpecialLoop tetraloops[] = {
    {"aaaaat", 500, -650},   {"aaaact", 700, 1610},   {"aaacat", 1000, 1610},
    {"acttgt", 0, 4190},     {"agaaat", -1100, 1610}, {"agagat", -1100, 1610},
    {"agatat", -1500, 1610}, {"agcaat", -1600, 1610}, {"agcgat", -1100, 1610},
    {"agcttt", 200, 1610},   {"aggaat", -1100, 1610}, {"agggat", -1100, 1610},
    {"aggggt", 500, 640},    {"agtaat", -1600, 1610}, {"agtgat", -1100, 1610},
    {"agttct", 800, 1610},   {"attcgt", -200, 1610},  {"atttgt", 0, 1610},
    {"attttt", -500, 1610},  {"caaaag", 500, -1290},  {"caaacg", 700, 0},
    {"caacag", 1000, 0},     {"caaccg", 0, 0},        {"ccttgg", 0, 2570},
    {"cgaaag", -1100, 0},    {"cgagag", -1100, 0},    {"cgatag", -1500, 0},
    {"cgcaag", -1600, 0},    {"cgcgag", -1100, 0},    {"cgcttg", 200, 0},
    {"cggaag", -1100, 0},    {"cgggag", -1000, 0},    {"cggggg", 500, -970},
    {"cgtaag", -1600, 0},    {"cgtgag", -1100, 0},    {"cgttcg", 800, 0},
    {"cttcgg", -200, 0},     {"ctttgg", 0, 0},        {"cttttg", -500, 0},
    {"gaaaac", 500, -3230},  {"gaaacc", 700, 0},      {"gaacac", 1000, 0},
    {"gcttgc", 0, 2570},     {"ggaaac", -1100, 0},    {"ggagac", -1100, 0},
    {"ggatac", -1600, 0},    {"ggcaac", -1600, 0},    {"ggcgac", -1100, 0},
    {"ggcttc", 200, 0},      {"gggaac", -1100, 0},    {"ggggac", -1100, 0},
    {"gggggc", 500, -970},   {"ggtaac", -1600, 0},    {"ggtgac", -1100, 0},
    {"ggttcc", 800, 0},      {"gttcgc", -200, 0},     {"gtttgc", 0, 0},
    {"gttttc", -500, 0},     {"taaaaa", 500, 320},    {"taaaca", 700, 1610},
    {"taacaa", 1000, 1610},  {"tcttga", 0, 4190},     {"tgaaaa", -1100, 1610},
    {"tgagaa", -1100, 1610}, {"tgataa", -1600, 1610}, {"tgcaaa", -1600, 1610},
    {"tgcgaa", -1100, 1610}, {"tgctta", 200, 1610},   {"tggaaa", -1100, 1610},
    {"tgggaa", -1100, 1610}, {"tgggga", 500, 640},    {"tgtaaa", -1600, 1610},
    {"tgtgaa", -1100, 1610}, {"tgttca", 800, 1610},   {"tttcga", -200, 1610},
    {"ttttga", 0, 1610},     {"ttttta", -500, 1610},
};
const std::size_t tetraloopCount = sizeof(tetraloops) / sizeof(tetraloops[0]);

} // namespace zelnor::nn
