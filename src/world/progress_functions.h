// The achievement script functions (see progress_functions.cpp).
#pragma once

void kz8_install_progress_functions();
