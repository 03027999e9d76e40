// The syllable block, laid out exactly: first run, zero, second run, zero.
#include "galaxy/syllables.h"

const char SYLLABLE_BLOCK[SYLLABLE_BLOCK_SIZE] =
    "ABOUSEITILETSTONLONUTHNO"
    "\0"
    "..LEXEGEZACEBISOUSESARMAINDIREA.ERATENBERALAVETIEDORQUANTEISRION";

static_assert(sizeof SYLLABLE_BLOCK == 90);
