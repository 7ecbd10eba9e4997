// The target that builds the tests' precompiled header; the test targets reuse it.
int main()
{
    return 0;
}
