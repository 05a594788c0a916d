// The whole window and dialog toolkit in one include.
#pragma once

#include "toolkit/dialogs.h"
#include "toolkit/environment.h"
#include "toolkit/pick_lists.h"
#include "toolkit/value_to_text.h"
#include "toolkit/windows.h"
#include "video/video.h"
