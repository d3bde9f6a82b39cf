#pragma once

// Result wrappers of the operations that answer with a tabular fragment. They
// carry nothing: the fragment is captured raw by the proxy's after-execute
// handler (TWebServerDone) and converted into a dataset there, so callers
// discard the wrapper.
struct TRemotable
{
};

struct GetProductListResult : TRemotable
{
};
struct GetPriceListResult : TRemotable
{
};
struct GetBuyLeadListResult : TRemotable
{
};
struct MemberLoginResult : TRemotable
{
};
struct GetRecentStoneFairResult : TRemotable
{
};
struct GetHotStoneFairResult : TRemotable
{
};
struct GetStoneFairsGroupByCountryResult : TRemotable
{
};
struct GetStoneFairsResult : TRemotable
{
};
struct GetCommendStoneFairsResult : TRemotable
{
};
struct GetStoneFairsReportsResult : TRemotable
{
};
struct GetNewMembersResult : TRemotable
{
};
struct GetAdvertisingResult : TRemotable
{
};
