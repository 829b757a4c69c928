// The API's error kinds: one constant per kind, named after its text.
//
// A kind is nothing but its name, so a kind made elsewhere from the same text
// is the same kind.  `all()` lists the 65 kinds in their order of definition.
#pragma once

#include <vector>

#include "kit/error/kind.hpp"

// X(name) for every kind, in order.
#define ORVANEX_API_ERROR_KINDS(X)                                                                            \
  X(AppliedSymbolTypeErr)                                                                                     \
  X(ConfigError)                                                                                              \
  X(CptrGetOtherErr)                                                                                          \
  X(CptrNotFoundInStorage)                                                                                    \
  X(GenericUserError)                                                                                         \
  X(InvalidFunDefinition)                                                                                     \
  X(InvalidQident)                                                                                            \
  X(InvalidTypeAlias)                                                                                         \
  X(InvalidTypeDefinition)                                                                                    \
  X(InvalidCname)                                                                                             \
  X(LevalError)                                                                                               \
  X(LowerCirError)                                                                                            \
  X(LowerMirError)                                                                                            \
  X(LowerRirError)                                                                                            \
  X(ParserNotRegistered)                                                                                      \
  X(PatmatchError)                                                                                            \
  X(SynTermCreateError)                                                                                       \
  X(SyntaxAttributeErr)                                                                                       \
  X(SyntaxErr)                                                                                                \
  X(SyntaxUnsugarErr)                                                                                         \
  X(TacticEvalErr)                                                                                            \
  X(TermInvalidShape)                                                                                         \
  X(TermModelFIErr)                                                                                           \
  X(ThreadFutFailure)                                                                                         \
  X(ThreadTimerFailure)                                                                                       \
  X(TyInferInternalError)                                                                                     \
  X(TypeArityMismatch)                                                                                        \
  X(TypeCycleDetected)                                                                                        \
  X(TypeErr)                                                                                                  \
  X(TypeVarAlreadyBound)                                                                                      \
  X(TypedSymbolNonGround)                                                                                     \
  X(UidContentAddressingNameMismatch)                                                                         \
  X(UidContentAddressingNotTemporary)                                                                         \
  X(UidNotContentAddressed)                                                                                   \
  X(UnknownBuiltinSymbolForUid)                                                                               \
  X(UnknownTypeDefinition)                                                                                    \
  X(InteractiveProofErr)                                                                                      \
  X(ProofDeserError)                                                                                          \
  X(ProofCheckError)                                                                                          \
  X(InvalidAnchor)                                                                                            \
  X(InductSchemaError)                                                                                        \
  X(Unsupported)                                                                                              \
  X(LowerFolError)                                                                                            \
  X(ValidationError)                                                                                          \
  X(LspError)                                                                                                 \
  X(Interrupted)                                                                                              \
  X(RedisError)                                                                                               \
  X(CIRDeclNotFoundInStorage)                                                                                 \
  X(SerializationError)                                                                                       \
  X(DeserializationError)                                                                                     \
  X(DebugMode)                                                                                                \
  X(ImportError)                                                                                              \
  X(GenericIOError)                                                                                           \
  X(DuneError)                                                                                                \
  X(RpcError)                                                                                                 \
  X(RpcDeserError)                                                                                            \
  X(RpcNetworkError)                                                                                          \
  X(RpcTimeout)                                                                                               \
  X(AuthError)                                                                                                \
  X(FileExists)                                                                                               \
  X(DirectoryCreationError)                                                                                   \
  X(DecompError)                                                                                              \
  X(VersionMismatchError)                                                                                     \
  X(OhNoError)                                                                                                \
  X(Debounced)

namespace orvanex::api::Error_kinds {

using kind = orvanekit::error::Kind::t;

// Each entry of the list declares an external constant here, and the .cpp defines it from the
// entry's text. Adding or removing an entry therefore changes the declaration, the definition and
// the contents of `all()` together, with nothing to edit by hand.
#define ORVANEX_API_ERROR_KIND_DECL(name) extern const kind name;
// The position of an entry in the list fixes its place in `all()`, so reordering the list also
// reorders that vector for anything that walks it.
ORVANEX_API_ERROR_KINDS(ORVANEX_API_ERROR_KIND_DECL)
#undef ORVANEX_API_ERROR_KIND_DECL

// Every kind, in order of definition.
const std::vector<kind>& all();

// Nothing to set up beyond the constants; present for the start-up sequence.
void init();

}  // namespace orvanex::api::Error_kinds
