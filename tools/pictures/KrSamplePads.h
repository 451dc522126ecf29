#pragma once

class KrChordsModel;

// The pads the work-area pictures show, in pad mode: chord types of one and two lines, roots
// spread over two octaves, pads 4 and 11 free, pads 9 and 3 selected (3 current).
void fillSamplePads (KrChordsModel& model);
