// The developer tools' editing state, kept in the interface record.
#pragma once

struct UiToolState {};
