// The low folder's own header.
#pragma once
