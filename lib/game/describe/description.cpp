// The description grammar and its expander.
#include "describe/description.h"

#include <array>
#include <string_view>

#include "galaxy/syllables.h"
#include "io/output.h"
#include "io/words.h"

// clang-format off: one grammar row a line, as the codes name them
constexpr const char* const phrase_table[PHRASE_ROWS][PHRASE_OPTIONS] = {
    /* 81 */ {"fabled", "notable", "well known", "famous", "noted"},
    /* 82 */ {"very", "mildly", "most", "reasonably", ""},
    /* 83 */ {"ancient", "\x95", "great", "vast", "pink"},
    /* 84 */ {"\x9E \x9D plantations", "mountains", "\x9C", "\x94 forests", "oceans"},
    /* 85 */ {"shyness", "silliness", "mating traditions", "loathing of \x86", "love for \x86"},
    /* 86 */ {"food blenders", "tourists", "poetry", "discos", "\x8E"},
    /* 87 */ {"talking tree", "crab", "bat", "lobst", "\xB2"},
    /* 88 */ {"beset", "plagued", "ravaged", "cursed", "scourged"},
    /* 89 */
    {"\x96 civil war", "\x9B \x98 \x99s", "a \x9B disease", "\x96 earthquakes",
     "\x96 solar activity"},
    /* 8A */
    {"its \x83 \x84", "the \xB1 \x98 \x99", "its inhabitants' \x9A \x85", "\xA1", "its \x8D \x8E"},
    /* 8B */ {"juice", "brandy", "water", "brew", "gargle blasters"},
    /* 8C */ {"\xB2", "\xB1 \x99", "\xB1 \xB2", "\xB1 \x9B", "\x9B \xB2"},
    /* 8D */ {"fabulous", "exotic", "hoopy", "unusual", "exciting"},
    /* 8E */ {"cuisine", "night life", "casinos", "sit coms", " \xA1 "},
    /* 8F */ {"\xB0", "The planet \xB0", "The world \xB0", "This planet", "This world"},
    /* 90 */ {"n unremarkable", " boring", " dull", " tedious", " revolting"},
    /* 91 */ {"planet", "world", "place", "little planet", "dump"},
    /* 92 */ {"wasp", "moth", "grub", "ant", "\xB2"},
    /* 93 */ {"poet", "arts graduate", "yak", "snail", "slug"},
    /* 94 */ {"tropical", "dense", "rain", "impenetrable", "exuberant"},
    /* 95 */ {"funny", "wierd", "unusual", "strange", "peculiar"},
    /* 96 */ {"frequent", "occasional", "unpredictable", "dreadful", "deadly"},
    /* 97 */
    {"\x82 \x81 for \x8A", "\x82 \x81 for \x8A and \x8A", "\x88 by \x89",
     "\x82 \x81 for \x8A but \x88 by \x89", "a\x90 \x91"},
    /* 98 */ {"\x9B", "mountain", "edible", "tree", "spotted"},
    /* 99 */ {"\x9F", "\xA0", "\x87oid", "\x93", "\x92"},
    /* 9A */ {"ancient", "exceptional", "eccentric", "ingrained", "\x95"},
    /* 9B */ {"killer", "deadly", "evil", "lethal", "vicious"},
    /* 9C */ {"parking meters", "dust clouds", "ice bergs", "rock formations", "volcanoes"},
    /* 9D */ {"plant", "tulip", "banana", "corn", "\xB2weed"},
    /* 9E */ {"\xB2", "\xB1 \xB2", "\xB1 \x9B", "inhabitant", "\xB1 \xB2"},
    /* 9F */ {"shrew", "beast", "bison", "snake", "wolf"},
    /* A0 */ {"leopard", "cat", "monkey", "goat", "fish"},
    /* A1 */ {"\x8C \x8B", "\xB1 \x9F \xA2", "its \x8D \xA0 \xA2", "\xA3 \xA4", "\x8C \x8B"},
    /* A2 */ {"meat", "cutlet", "steak", "burgers", "soup"},
    /* A3 */ {"ice", "mud", "Zero-G", "vacuum", "\xB1 ultra"},
    /* A4 */ {"hockey", "cricket", "karate", "polo", "tennis"},
};
// clang-format on

const char DESCRIPTION_TEMPLATE[] = "\x8F is \x97.";

namespace {

// The row codes run without a gap, so a code less 0x81 is its row in phrase_table: 0xA4 gives 35,
// the last of the 36 rows. The three codes from 0xB0 up lie outside that range and must stay
// there.
constexpr std::uint8_t FIRST_ROW_CODE = 0x81;
constexpr std::uint8_t LAST_ROW_CODE = 0xA4;
constexpr std::uint8_t NAME_CODE = 0xB0;
constexpr std::uint8_t ADJECTIVE_CODE = 0xB1;
constexpr std::uint8_t INVENTED_NAME_CODE = 0xB2;

// The options made of plain text alone, with their lengths: one is written whole, without
// an expansion of its own (see docs/performance.md).
struct PlainOption {
    // False as soon as the option holds one code byte; describe must then expand it.
    bool plain;
    // Characters without the terminator; 0 for the empty option of row 82, which counts as plain.
    std::uint8_t length;
};
// Worked out by the compiler with the same row and option indexes as phrase_table, so an edit to
// the grammar needs no change here.
constexpr auto PLAIN_OPTIONS = [] {
    std::array<std::array<PlainOption, PHRASE_OPTIONS>, PHRASE_ROWS> options{};
    for (int row = 0; row < PHRASE_ROWS; ++row) {
        for (int option = 0; option < PHRASE_OPTIONS; ++option) {
            const std::string_view text = phrase_table[row][option];
            bool plain = true;
            // The cast matters: where char is signed, a code byte is negative and would pass as
            // below 0x80.
            for (char c : text)
                plain = plain && static_cast<std::uint8_t>(c) < 0x80;
            options[row][option] = {plain, static_cast<std::uint8_t>(text.size())};
        }
    }
    return options;
}();

// Option chosen by a draw: how many of these the draw reaches.
constexpr int OPTION_THRESHOLDS[PHRASE_OPTIONS - 1] = {0x33, 0x66, 0x99, 0xCC};

// Invented names read the syllable block from its start, across the first run's end.
const char* const NAME_LETTERS = SYLLABLE_BLOCK;

// Maps a draw of 0 to 255 to option 0 to 4. A draw of 0x70 reaches 0x33 and 0x66 but not 0x99, so
// it gives option 2. The first four options get 51 draws each and the last gets 52.
int option_for(std::int16_t r) {
    int option = 0;
    for (int threshold : OPTION_THRESHOLDS)
        option += r >= threshold;
    return option;
}

// The name with every letter after the first in lower case; an adjective drops a final
// E or I and takes "ian".
void write_name(Output& out, const char* name, bool adjective) {
    // Without this return the loop below would start beyond the terminator.
    if (name[0] == '\0') return;  // no generated name is empty
    out.put(name[0]);
    for (const char* p = name + 1; *p != '\0'; ++p) {
        // Only the very last letter can be dropped, and never the first: LAVE gives "Lavian".
        const bool last = p[1] == '\0';
        if (adjective && last && (*p == 'E' || *p == 'I')) continue;
        out.put(lower_char(*p));
    }
    if (adjective) out.write("ian");
}

// Uses one draw for the number of pairs, 1 to 4, then one for each pair. The first pair gives at
// most its first letter: draws of 1, 0 and 2 make two pairs, "AB" and "OU", and write "AOU".
void write_invented_name(DescSeed& state, Output& out) {
    const int pairs = desc_rand(state) & 3;
    for (int i = 0; i <= pairs; ++i) {
        // The mask leaves an even offset from 0 to 62, so the pair ends at 63 at most, inside the
        // block.
        const int p = desc_rand(state) & 0x3E;
        const char first = NAME_LETTERS[p];
        const char second = NAME_LETTERS[p + 1];
        // The zero between the runs is at offset 24, which is even, so only the first character of
        // a pair can meet it.
        if (first != '.' && first != '\0') out.put(first);
        if (i >= 1 && second != '.') out.put(second);
    }
}

}  // namespace

// Doubles r0, adds r2 and the bit the doubling pushed out, and passes the carry of that sum into
// r1 + r3. From r0 = 0xFF, r1 = 0x20, r2 = 0x10, r3 = 0x30: x is 0xFE, s is 0x10F, and the result
// is 0x20 + 0x30 + 1 = 0x51. The result is always 0 to 255.
std::int16_t desc_rand(DescSeed& state) {
    const unsigned x = (2u * state.r0) & 0xFF;
    const unsigned s = x + state.r2 + (state.r0 >= 0x80 ? 1u : 0u);  // 0..510
    state.r0 = static_cast<std::uint8_t>(s & 0xFF);
    state.r2 = static_cast<std::uint8_t>(x);
    const unsigned carry = s >> 8;
    const auto t = static_cast<std::uint8_t>(state.r1 + state.r3 + carry);  // modulo 256
    // r3 takes the old r1, so this must come before r1 is overwritten.
    state.r3 = state.r1;
    state.r1 = t;
    return t;
}

// Nested options share `state`, so each is expanded in full before the text after it draws. The
// recursion ends because no row of the grammar leads back to itself; a new option must keep that
// so.
void describe(DescSeed& state, Output& out, const char* text, const StarSystem& system) {
    for (const char* p = text; *p != '\0'; ++p) {
        const auto c = static_cast<std::uint8_t>(*p);
        if (c < 0x80) {
            // The plain text up to the next code goes out in one piece.
            const char* run = p;
            // Stops on the last plain character, not beyond it, since the outer loop steps once
            // more.
            while (p[1] != '\0' && static_cast<std::uint8_t>(p[1]) < 0x80)
                ++p;
            out.write_short(std::string_view(run, static_cast<std::size_t>(p - run + 1)));
        } else if (c >= FIRST_ROW_CODE && c <= LAST_ROW_CODE) {
            const int row = c - FIRST_ROW_CODE;
            // Every row code costs exactly one draw, taken before the option's own codes draw; one
            // more or fewer would change the rest of the sentence.
            const int option = option_for(desc_rand(state));
            const PlainOption shape = PLAIN_OPTIONS[row][option];
            // A plain option would draw nothing if expanded, so the short cut leaves the stream as
            // it was.
            if (shape.plain) {
                out.write_short(std::string_view(phrase_table[row][option], shape.length));
            } else {
                describe(state, out, phrase_table[row][option], system);
            }
        } else if (c == NAME_CODE || c == ADJECTIVE_CODE) {
            write_name(out, system.name, c == ADJECTIVE_CODE);
        } else if (c == INVENTED_NAME_CODE) {
            write_invented_name(state, out);
        } else {
            out.print("<bad char in data [", Hex{c}, "]>");
            // Ends this expansion only: a caller that was expanding an option carries on after its
            // code.
            return;
        }
    }
}
