#pragma once

// Every part of the Synthesizer namespace, for callers that use several; each part's own
// header names only what that part offers.
#include "synthesis/SynthesisInput.h"
#include "synthesis/SynthesizerHelpers.h"
#include "synthesis/SynthesizerPrompts.h"
#include "synthesis/SynthesizerRecap.h"
#include "synthesis/SynthesizerRollup.h"
#include "synthesis/SynthesizerSubjects.h"
#include "synthesis/SynthesizerSummary.h"
