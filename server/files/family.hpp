#pragma once
// Uploaded files and the prepress portal:
//   POST /api/Files/upload/prepress   multipart upload, streamed to disk
//   GET  /api/Files/{id}              a stored file, as a download
//   POST /api/Files/generate-auth-token  a portal token for the portal secret
//   GET  /prepress/?token=…           the portal page (token or portal password)

#include "server/family.hpp"

namespace tevaro::files {

Family family();

}  // namespace tevaro::files
