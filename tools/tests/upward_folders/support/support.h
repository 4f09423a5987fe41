// The test support.
#pragma once
